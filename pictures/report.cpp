/*
 * Writes an HTML page in a single forward pass. Opening the report puts out the head and starts
 * the table, each finished run can then append one row, and closing ends the table, adds the
 * summary and commits the file. Between these calls only sums, histograms, a dot grid, error bins
 * and a capped list of unreadable lines are kept, and the summary is built from them. Opening
 * resets all of that, so runs, line counts and unreadable lines must be handed in after it and
 * before closing.
 */
#include "pictures/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cases/wkt.h"
#include "pictures/picture.h"

namespace pictures {

namespace {

// The page's own style. The body is a column whose summary, written last,
// is put first; nothing is fetched from elsewhere.
const char* const head =
    "<!DOCTYPE html>\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n"
    "<head>\n<meta charset=\"utf-8\"/>\n<title>marendo-step report</title>\n"
    "<style>\n"
    "body{margin:0;padding:8px 12px;font:13px sans-serif;color:#202020;background:#fff;"
    "display:flex;flex-direction:column;align-items:flex-start}\n"
    "#summary{order:-1;margin-bottom:12px}\n"
    "h1{font-size:18px;margin:4px 0 8px}\n"
    "table{border-collapse:collapse}\n"
    "th,td{border:1px solid #d0d0d0;padding:4px 6px;text-align:left;vertical-align:top}\n"
    "th{background:#f2f2f2}\n"
    "td.n{text-align:right}\n"
    "td.wkt{max-width:360px}\n"
    "td.wkt code{display:block;font-size:11px;word-break:break-all;margin-bottom:6px}\n"
    "svg{display:block}\n"
    "tr.compact td{color:#404040}\n"
    "svg.plot{margin:6px 12px 6px 0;display:inline-block;vertical-align:top;font:10px sans-serif}\n"
    "</style>\n</head>\n<body>\n";

void text(std::string& out, const std::string& t) { appendescaped(out, t); }

// A polygon's WKT in its row; one too large for a row (its picture carries
// its place instead of the WKT too) is named by its count.
void wkt(std::string& out, const polygon& p) {
  // The limit is inclusive: 10,000 corners are still written out, 10,001 are only counted.
  if (p.count() <= exactcorners)
    text(out, cases::writewkt(p.points.data(), p.count()));
  else
    text(out, std::to_string(p.count()) + " points, too many to write here");
}

// t is escaped, but cls goes into the attribute as it is, so pass only a plain class name; nullptr
// gives a cell without a class.
void cell(std::string& out, const std::string& t, const char* cls = nullptr) {
  out += cls ? std::string("<td class=\"") + cls + "\">" : std::string("<td>");
  text(out, t);
  out += "</td>";
}

std::string micro(std::int64_t usecs) { return std::to_string(usecs) + " usecs"; }

// A time measured in nanoseconds: under 1 us in ns, else in whole us,
// rounded half to even as the engine's own text rounds.
std::string timetext(std::int64_t ns) {
  // 999 gives "999 ns", 1500 gives "2 usecs", and so does 2500, since a half goes to the even
  // number.
  if (ns < 1000) return std::to_string(ns) + " ns";
  return micro(std::llrint(static_cast<long double>(ns) / 1000));
}

// 98231 as "98,231".
std::string grouped(long long v) {
  // A comma goes before a digit when the digits left, itself included, are a multiple of three: in
  // 98231 that is at k = 2, with 231 left. The sign is added at the end so that it does not upset
  // the count.
  std::string d = std::to_string(v < 0 ? -v : v), out;
  for (std::size_t k = 0; k < d.size(); ++k) {
    if (k > 0 && (d.size() - k) % 3 == 0) out += ',';
    out += d[k];
  }
  return v < 0 ? "-" + out : out;
}

// The time plot: log10 of the corner count over 0..8 across, log10 of the
// step time in ns over 1..10 upwards, one bit a pixel.
constexpr int plotw = 400, ploth = 240, plotleft = 46, plottop = 14, plotbottom = 30;
// A decade is 400 / 8 = 50 pixels across and 240 / 9, about 26.7, upwards; lowesty is the exponent
// at the bottom edge.
constexpr double decadesx = 8, decadesy = 9, lowesty = 1;

// The exact errors' bins: up to 0.5 ulp, then (0.5, 1], (1, 2] ... up to
// 1024, more, and no number.
constexpr int exactbincount = 14;
// Bin 0 ends at 0.5, and bin k from 1 to 11 ends at 2^(k-1): 3 ulps is above 1 and 2 but not 4, so
// it lands in bin 3. Infinity passes every bound and goes to the bin before the last.
int exactbin(double ulps) {
  // NaN has to be caught first: it fails every comparison below and would be counted as more than
  // 1024.
  if (!(ulps == ulps)) return exactbincount - 1;
  if (ulps <= 0.5) return 0;
  double top = 1;
  for (int k = 1; k <= 11; ++k, top *= 2)
    if (ulps <= top) return k;
  return exactbincount - 2;
}
// Has to follow exactbin's bounds: k = 3 gives 1 << 2, the "4" that closes bin 3.
std::string exactbinname(int k) {
  if (k == 0) return "0.5";
  if (k == exactbincount - 1) return "nan";
  if (k == exactbincount - 2) return ">1024";
  return std::to_string(1LL << (k - 1));
}

std::string num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f", v);
  return b;
}

// Bars of counts with a name under each, as an SVG of its own.
void barplot(std::string& out, const std::string& title, const std::vector<std::string>& names,
             const std::vector<long long>& counts) {
  const int bar = 26, gap = 6, h = 120, top = 18, bottom = 28;
  const int w = static_cast<int>(names.size()) * (bar + gap) + gap;
  // Starting at 1 keeps the division below valid when every count is zero; the bars then have no
  // height.
  long long most = 1;
  for (long long c : counts) most = std::max(most, c);
  out += "<svg class=\"plot\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
         std::to_string(w) + "\" height=\"" + std::to_string(top + h + bottom) +
         "\"><text x=\"2\" y=\"12\">";
  text(out, title);
  out += "</text>";
  for (std::size_t k = 0; k < names.size(); ++k) {
    // The largest count fills the 120 pixels. With a largest count of 40, a count of 10 is 30 high
    // and starts at y = 18 + 120 - 30 = 108, as SVG's y runs downwards. counts needs an entry for
    // every name.
    const double bh = static_cast<double>(h) * static_cast<double>(counts[k]) /
                      static_cast<double>(most);
    const int x = gap + static_cast<int>(k) * (bar + gap);
    out += "<rect x=\"" + std::to_string(x) + "\" y=\"" + num(top + h - bh) +
           "\" width=\"" + std::to_string(bar) + "\" height=\"" + num(bh) +
           "\" fill=\"#5078b4\"><title>" + std::to_string(counts[k]) + "</title></rect>";
    out += "<text x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(top + h + 12) + "\">";
    text(out, names[k]);
    out += "</text><text x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(top + h + 24) +
           "\">" + std::to_string(counts[k]) + "</text>";
  }
  out += "</svg>\n";
}

// An error in ulps with two decimals, rounded up so that it stays a bound:
// v * 100 is exact in extended (53 + 7 bits), and so is its ceiling.
std::string ulps(double v) {
  if (!std::isfinite(v)) return v > 0 ? "inf" : "nan";
  // 0.123 becomes 12.3, then 13, and prints as 0.13; rounding to nearest would print 0.12, less
  // than the error itself.
  const long double c = std::ceil(static_cast<long double>(v) * 100);
  char b[64];
  std::snprintf(b, sizeof b, "%.2Lf", c / 100);
  return b;
}

}  // namespace

std::string reportfile::open(const std::string& path, const settings& set) {
  // A failed open returns before any figure or setting is changed.
  const std::string err = out_.open(path);
  if (!err.empty()) return err;
  settings_ = set;
  geometries_ = steps_ = 0;
  for (long long& n : bycode_) n = 0;
  times_.clear();
  nanos_.clear();
  allnanos_ = true;
  refusedrows_ = okrows_ = okhidden_ = 0;
  // One entry per input file, in the same order, so that close can pair the two lists by index; a
  // file that linesread is never called for shows 0.
  lines_.assign(settings_.files.size(), 0);
  unreadable_.clear();
  unreadablecount_ = 0;
  dots_.assign(static_cast<std::size_t>(plotw) * ploth, false);
  dotted_ = 0;
  exactbins_.assign(exactbincount, 0);
  std::string h = head;
  // The columns must stay in the order in which add writes its cells, and the exact column depends
  // on the same setting in both places.
  h += "<table id=\"geometries\">\n<thead><tr><th>line</th><th>points</th><th>steps</th>"
       "<th>result</th><th>where</th><th>median time</th>";
  if (settings_.exact) h += "<th>worst exact error</th>";
  h += "<th>picture</th><th>start and final WKT</th></tr></thead>\n<tbody>\n";
  out_.write(h);
  return std::string();
}

void reportfile::unreadable(int file, const std::string& name, long long line, int column,
                            const std::string& reason) {
  (void)file;
  ++unreadablecount_;
  if (unreadablecount_ > unreadablenamed) return;
  std::string place = name;
  if (line > 0) place += ":" + std::to_string(line) + ":" + std::to_string(column);
  unreadable_.push_back({place, reason});
}

void reportfile::linesread(int file, long long lines) {
  // file is 1-based, and a place outside the list given to open is ignored instead of writing past
  // the vector.
  if (file >= 1 && static_cast<std::size_t>(file) <= lines_.size())
    lines_[static_cast<std::size_t>(file) - 1] = lines;
}

void reportfile::add(const geometryrun& r) {
  if (!out_.isopen()) return;
  ++geometries_;
  steps_ += r.steps;
  for (int code = poly_unit::status_ok; code <= poly_unit::status_collapsed; ++code)
    bycode_[code] += r.bycode[code];
  times_.merge(r.times);
  if (r.okcount > 0) {
    // One run with OK steps not timed in nanoseconds is enough to make the page's median fall back
    // to times_, because nanos_ then lacks that run's steps. Runs without an OK step don't affect
    // the choice.
    if (r.innanos())
      nanos_.merge(r.nanos);
    else
      allnanos_ = false;
  }
  // The geometry's dot: its median step time against its corners.
  const std::int64_t ns = r.okcount == 0 ? -1 : r.innanos() ? r.nanos.median()
                                                            : r.times.median() * 1000;
  // -1 stands for no OK step. A median of 0 is skipped as well, since it has no logarithm.
  if (ns > 0 && r.first.count() > 0) {
    // 10,000 corners give 4 / 8 * 400 = 200 across. A median of 1000 ns gives (3 - 1) / 9 * 240,
    // about 53 up, which is row 239 - 53 = 186 from the top.
    const double x = std::log10(static_cast<double>(r.first.count())) / decadesx * plotw;
    const double y = (std::log10(static_cast<double>(ns)) - lowesty) / decadesy * ploth;
    // Values beyond the scales, such as a median under 10 ns, land on the edge pixels; unclamped
    // they would index outside dots_.
    const int px = std::clamp(static_cast<int>(x), 0, plotw - 1);
    const int py = std::clamp(ploth - 1 - static_cast<int>(y), 0, ploth - 1);
    dots_[static_cast<std::size_t>(py) * plotw + static_cast<std::size_t>(px)] = true;
    // Counts geometries, not pixels, so it can exceed the number of dots seen.
    ++dotted_;
  }
  if (settings_.exact && r.exact) ++exactbins_[static_cast<std::size_t>(exactbin(*r.exact))];

  // A run without steps is not refused, so it falls under the limit for OK pictures.
  const bool refused = r.steps > 0 && r.lastcode != poly_unit::status_ok;
  // The counters are compared before this row is added: with 999 refused rows written the next
  // still gets a picture, with 1000 it becomes compact.
  const bool pictured = settings_.all || (refused ? refusedrows_ < refusedpictures
                                                  : okrows_ < okpictures);
  // Only the row is dropped here; the totals, histograms and plots above already include this
  // geometry.
  if (!pictured && !refused) {
    ++okhidden_;
    return;
  }
  (refused ? refusedrows_ : okrows_) += 1;

  std::string& b = buffer_;
  b.clear();
  b += pictured ? "<tr id=\"row-" : "<tr class=\"compact\" id=\"row-";
  b += r.id();
  b += "\">";
  // Without a place the cell holds file:line, such as 2:17, or the line alone when file is 0.
  if (!r.place.empty())
    cell(b, r.about.empty() ? r.place : r.place + " (" + r.about + ")");
  else
    cell(b, r.file > 0 ? std::to_string(r.file) + ":" + std::to_string(r.line)
                       : std::to_string(r.line), "n");
  cell(b, std::to_string(r.first.count()), "n");
  cell(b, std::to_string(r.steps), "n");
  cell(b, r.result);
  cell(b, r.where);
  // A compact row ends after five cells; the time, error, picture and WKT columns stay empty.
  if (!pictured) {
    b += "</tr>\n";
    out_.write(b);
    return;
  }
  cell(b, r.times.count() == 0 ? std::string("-")
          : r.innanos()        ? timetext(r.nanos.median())
                               : micro(r.times.median()),
       "n");
  // A ready exacttext is preferred to the rounded number, and a run without an exact error shows a
  // dash.
  if (settings_.exact)
    cell(b, r.exact ? (r.exacttext.empty() ? ulps(*r.exact) : r.exacttext) + " ulp" : std::string("-"),
         "n");
  // The picture is markup, which cell would escape, so this cell is written by hand.
  b += "<td>";
  drawsvg(b, r);
  b += "</td><td class=\"wkt\"><code>";
  wkt(b, r.first);
  b += "</code><code>";
  wkt(b, r.last);
  b += "</code></td></tr>\n";
  out_.write(b);
}

void reportfile::plots(std::string& s) const {
  // Step time against corners, log-log, a dot per geometry (geometries on
  // the same pixel share it).
  const int w = plotleft + plotw + 10, h = plottop + ploth + plotbottom;
  s += "<svg class=\"plot\" id=\"timeplot\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
       std::to_string(w) + "\" height=\"" + std::to_string(h) +
       "\"><text x=\"2\" y=\"10\">median step time against corners, " + grouped(dotted_) +
       " geometries</text>";
  // Moves the origin to the plot's top left corner, so dots can use their grid coordinates and the
  // time labels, at negative x, fall in the left margin.
  s += "<g transform=\"translate(" + std::to_string(plotleft) + "," + std::to_string(plottop) +
       ")\"><rect width=\"" + std::to_string(plotw) + "\" height=\"" + std::to_string(ploth) +
       "\" fill=\"none\" stroke=\"#a0a0a0\"/>";
  for (int d = 0; d <= static_cast<int>(decadesx); ++d) {
    const int x = static_cast<int>(d * plotw / decadesx);
    s += "<text x=\"" + std::to_string(x - 6) + "\" y=\"" + std::to_string(ploth + 12) +
         "\">1e" + std::to_string(d) + "</text>";
  }
  // One label for each exponent from 1 to 10, so there must be decadesy + 1 of them: d = 3 is 10^4
  // ns, "10 us", at y = 240 - 80 = 160.
  static const char* const ylabels[] = {"10 ns", "100 ns", "1 us", "10 us", "100 us",
                                        "1 ms", "10 ms", "100 ms", "1 s", "10 s"};
  for (int d = 0; d <= static_cast<int>(decadesy); ++d) {
    const int y = ploth - static_cast<int>(d * ploth / decadesy);
    s += "<text x=\"-44\" y=\"" + std::to_string(y + 3) + "\">" + ylabels[d] + "</text>";
  }
  s += "<text x=\"" + std::to_string(plotw / 2 - 20) + "\" y=\"" + std::to_string(ploth + 26) +
       "\">corners</text><path fill=\"none\" stroke=\"#c03030\" stroke-width=\"2\" "
       "stroke-linecap=\"square\" d=\"";
  // Each set pixel becomes a line one unit long; with stroke width 2 and square caps it shows as 3
  // by 2 pixels. The path's length is bounded by the grid's 96,000 pixels, however many geometries
  // there are.
  for (int y = 0; y < ploth; ++y)
    for (int x = 0; x < plotw; ++x)
      if (dots_[static_cast<std::size_t>(y) * plotw + static_cast<std::size_t>(x)])
        s += "M" + std::to_string(x) + " " + std::to_string(y) + "h1";
  s += "\"/></g></svg>\n";
  if (settings_.exact) {
    std::vector<std::string> names;
    for (int k = 0; k < exactbincount; ++k) names.push_back(exactbinname(k));
    barplot(s, "worst exact error of each geometry, ulps up to", names, exactbins_);
  }
  // The bars carry only the code numbers and include codes with no steps; the summary table gives
  // the messages, for codes that occurred.
  std::vector<std::string> codes;
  std::vector<long long> counts;
  for (int code = poly_unit::status_insufficientpoints; code <= poly_unit::status_collapsed; ++code) {
    codes.push_back(std::to_string(code));
    counts.push_back(bycode_[code]);
  }
  barplot(s, "refused steps by code", codes, counts);
}

std::string reportfile::close() {
  if (!out_.isopen()) return "cannot write the report: it was not opened";
  std::string s = "</tbody>\n</table>\n";
  if (okhidden_ > 0)
    s += "<p id=\"notshown\">" + grouped(okhidden_) + " OK geometr" +
         (okhidden_ == 1 ? "y" : "ies") + " not shown; --report-all shows them</p>\n";
  // The id ties this section to the #summary rule in head; under another id it would stay below
  // the rows.
  s += "<section id=\"summary\">\n<h1>marendo-step report</h1>\n";
  if (!settings_.files.empty()) {
    s += "<table id=\"inputs\">\n<tr><th>input</th><th>lines read</th></tr>\n";
    for (std::size_t k = 0; k < settings_.files.size(); ++k) {
      s += "<tr><td>";
      text(s, settings_.files[k] == "-" ? std::string("- (standard input)") : settings_.files[k]);
      s += "</td><td class=\"n\">" + grouped(lines_[k]) + "</td></tr>\n";
    }
    s += "</table>\n";
  }
  s += "<table>\n";
  auto row = [&](const std::string& name, const std::string& value) {
    s += "<tr><th>";
    text(s, name);
    s += "</th><td class=\"n\">";
    text(s, value);
    s += "</td></tr>\n";
  };
  row("geometries", std::to_string(geometries_));
  row("steps", std::to_string(steps_));
  row("OK steps", std::to_string(bycode_[poly_unit::status_ok]));
  for (int code = poly_unit::status_insufficientpoints; code <= poly_unit::status_collapsed; ++code)
    if (bycode_[code] > 0)
      row("refused: " + std::to_string(code) + " " + poly_unit::polymessages[code],
          std::to_string(bycode_[code]));
  // The empty case must be tested first: allnanos_ is still true when no run had an OK step, and
  // the median would be asked of an empty histogram.
  row("median step time", times_.count() == 0 ? std::string("-")
                          : allnanos_         ? timetext(nanos_.median())
                                              : micro(times_.median()));
  s += "</table>\n<div id=\"plots\">\n";
  plots(s);
  s += "</div>\n";
  // The lines that could not be read, after the figures: there may be a
  // hundred of them.
  std::string u;
  if (unreadablecount_ > 0) {
    u += "<table id=\"unreadable\">\n<tr><th>unreadable line</th><th>why</th></tr>\n";
    for (const bad& b : unreadable_) {
      u += "<tr><td>";
      text(u, b.place);
      u += "</td><td>";
      text(u, b.reason);
      u += "</td></tr>\n";
    }
    if (unreadablecount_ > unreadablenamed)
      u += "<tr><td colspan=\"2\">and " + grouped(unreadablecount_ - unreadablenamed) +
           " more</td></tr>\n";
    u += "</table>\n";
  }
  s += u;
  s += "</section>\n</body>\n</html>\n";
  out_.write(s);
  return out_.commit();
}

}  // namespace pictures
