/*
 * Writes an HTML report piece by piece: opening puts out the page head and table header, each
 * added run becomes one row, and closing appends the summary and commits the output. Adding a run
 * also folds its step counts and times into running totals, which the summary is built from, so
 * runs must be added between a successful open and the close. The rows themselves are not kept.
 */
#include "pictures/report.h"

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
    "</style>\n</head>\n<body>\n";

void text(std::string& out, const std::string& t) { appendescaped(out, t); }

void cell(std::string& out, const std::string& t, const char* cls = nullptr) {
  out += cls ? std::string("<td class=\"") + cls + "\">" : std::string("<td>");
  text(out, t);
  out += "</td>";
}

std::string micro(std::int64_t usecs) { return std::to_string(usecs) + " usecs"; }

// An error in ulps with two decimals, rounded up so that it stays a bound:
// v * 100 is exact in extended (53 + 7 bits), and so is its ceiling.
std::string ulps(double v) {
  // Positive infinity gives "inf"; negative infinity and NaN both give "nan".
  if (!std::isfinite(v)) return v > 0 ? "inf" : "nan";
  // For 0.401 the product is about 40.1, the ceiling 41 and the text "0.41".
  const long double c = std::ceil(static_cast<long double>(v) * 100);
  char b[64];
  std::snprintf(b, sizeof b, "%.2Lf", c / 100);
  return b;
}

}  // namespace

std::string reportfile::open(const std::string& path, bool exact) {
  const std::string err = out_.open(path);
  if (!err.empty()) return err;
  exact_ = exact;
  // The totals start afresh here, so an object used for a second report carries nothing over from
  // the first.
  geometries_ = steps_ = 0;
  for (long long& n : bycode_) n = 0;
  times_.clear();
  std::string h = head;
  h += "<table id=\"geometries\">\n<thead><tr><th>line</th><th>points</th><th>steps</th>"
       "<th>result</th><th>where</th><th>median time</th>";
  // The same flag decides the extra cell in add(), which keeps the header and the rows at the same
  // number of columns.
  if (exact_) h += "<th>worst exact error</th>";
  h += "<th>picture</th><th>start and final WKT</th></tr></thead>\n<tbody>\n";
  out_.write(h);
  return std::string();
}

void reportfile::add(const geometryrun& r) {
  // Without an open output the run is dropped before it can touch the totals.
  if (!out_.isopen()) return;
  ++geometries_;
  steps_ += r.steps;
  // Steps whose code lies outside this range are in steps_ but in no per-code count.
  for (int code = poly_unit::status_ok; code <= poly_unit::status_collapsed; ++code)
    bycode_[code] += r.bycode[code];
  // Merging the histograms makes the summary's median one over the OK steps of all added runs, not
  // a median of the rows' medians.
  times_.merge(r.times);

  std::string& b = buffer_;
  b.clear();
  b += "<tr id=\"row-";
  b += r.id();
  b += "\">";
  cell(b, r.file > 0 ? std::to_string(r.file) + ":" + std::to_string(r.line)
                     : std::to_string(r.line), "n");
  cell(b, std::to_string(r.first.count), "n");
  cell(b, std::to_string(r.steps), "n");
  cell(b, r.result);
  cell(b, r.where);
  cell(b, r.times.count() > 0 ? micro(r.times.median()) : std::string("-"), "n");
  // A text from the exact check is preferred to the rounded-up double; a run that was not measured
  // shows "-".
  if (exact_)
    cell(b, r.exact ? (r.exacttext.empty() ? ulps(*r.exact) : r.exacttext) + " ulp" : std::string("-"),
         "n");
  b += "<td>";
  drawsvg(b, r);
  b += "</td><td class=\"wkt\"><code>";
  text(b, cases::writewkt(r.first.pts.data(), r.first.count));
  b += "</code><code>";
  text(b, cases::writewkt(r.last.pts.data(), r.last.count));
  b += "</code></td></tr>\n";
  out_.write(b);
}

std::string reportfile::close() {
  if (!out_.isopen()) return "cannot write the report: it was not opened";
  std::string s = "</tbody>\n</table>\n<section id=\"summary\">\n<h1>marendo-step report</h1>\n"
                  "<table>\n";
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
  // OK has its own row above, and a refusal code gets a row only when it occurred.
  for (int code = poly_unit::status_insufficientpoints; code <= poly_unit::status_collapsed; ++code)
    if (bycode_[code] > 0)
      row("refused: " + std::to_string(code) + " " + poly_unit::polymessages[code],
          std::to_string(bycode_[code]));
  row("median step time", times_.count() > 0 ? micro(times_.median()) : std::string("-"));
  s += "</table>\n</section>\n</body>\n</html>\n";
  out_.write(s);
  return out_.commit();
}

}  // namespace pictures
