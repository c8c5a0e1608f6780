#include "stepper/stepper.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "cases/files.h"
#include "cases/wkt.h"
#include "clock/clock_unit.h"
#include "engine/poly_unit.h"
#include "engine/polygon.h"
#include "stepper/linereader.h"
#include "stepper/reporters.h"

namespace stepper {

polygon polygon::ofengine() {
  polygon p;
  p.count = poly_unit::pointcount;
  std::copy(poly_unit::pointlist.data(), poly_unit::pointlist.data() + p.count, p.points.data());
  return p;
}

namespace {

const char* const program = "marendo-step";

// The clock calibrates once a process (half a second), before the first
// step, so that options and input errors answer at once.
bool calibrated = false;

std::string reason(int e) { return e != 0 ? strerrordesc_np(e) : "the stream failed"; }

// What a step leaves that the next one reads: the code and the point list.
bool sameoutcome(const poly_unit::enginestate& a, const poly_unit::enginestate& b) {
  return a.polystatus == b.polystatus && poly_unit::samepolygon(poly_unit::polygonof(a), poly_unit::polygonof(b));
}

std::int64_t nanoseconds(std::uint64_t ticks) {
  return std::llrint(static_cast<long double>(ticks) * 1000.0L /
                     static_cast<long double>(clock_unit::ticksperusec));
}

// The N of an OK step's "OK  time= N usecs", from the step's ticks.
long long usecsoflaststep() {
  return clock_unit::cyclestousec(static_cast<std::int64_t>(poly_unit::lastticks()));
}

// Exit statuses, worse ones higher.
constexpr int statusok = 0;
constexpr int statusrefused = 1;
constexpr int statusbad = 2;
constexpr int statusinternal = 3;

class runner {
 public:
  runner(const options& o, std::ostream& out, std::ostream& err,
         const std::vector<observer*>& observers)
      : o_(o), out_(out), err_(err), observers_(observers) {}

  int status = statusok;  // the worst seen so far

  // Steps one geometry from a fresh engine and reports it.
  void geometry(const place& at, const std::vector<poly_unit::fpoint>& pts) {
    if (!calibrated) {
      clock_unit::initialization();
      calibrated = true;
    }
    poly_unit::resetstate();
    std::copy(pts.begin(), pts.end(), poly_unit::pointlist.data());
    poly_unit::pointcount = static_cast<std::uint8_t>(pts.size());
    const bool observed = !observers_.empty();
    if (observed) {
      const polygon start = polygon::ofengine();
      for (observer* w : observers_) w->start(at, start);
    }
    const long long steps = o_.untilrefused ? untillimit : o_.steps;
    std::string line, more;
    stepinfo s;
    for (long long k = 1; k <= steps; ++k) {
      if (observed) s.before = polygon::ofengine();
      s.timed = false;
      try {
        if (o_.repeat > 0) {
          if (!timedruns(s)) {
            internalerror(at, k, "gave different results when repeated");
            return;
          }
        } else {
          poly_unit::offsetpolygon(o_.expand);
        }
      } catch (const platform::Exception& e) {
        internalerror(at, k, std::string("raised \"") + e.what() + "\"");
        return;
      }
      const int code = poly_unit::polystatus;
      line = std::to_string(k);
      line += ' ';
      line += std::to_string(code);
      line += ' ';
      line += poly_unit::resulttext();
      if (s.timed) {
        line += " min=" + std::to_string(s.minns) + " median=" + std::to_string(s.medianns) +
                " max=" + std::to_string(s.maxns) + " ns";
      }
      more.clear();
      if (observed) {
        s.k = k;
        s.code = code;
        s.text = poly_unit::resulttext();
        s.where = code != poly_unit::status_ok ? poly_unit::refusalwhere() : std::string();
        s.usecs = code == poly_unit::status_ok ? usecsoflaststep() : -1;
        s.after = polygon::ofengine();
        for (observer* w : observers_) w->step(at, s, line, more);
      }
      line += '\n';
      if (code != poly_unit::status_ok) {
        line += "  at: ";
        line += observed ? s.where : poly_unit::refusalwhere();
        line += '\n';
      }
      line += more;
      write(line);
      if (code != poly_unit::status_ok) {
        worst(statusrefused);
        if (o_.untilrefused) break;
      }
    }
    more.clear();
    if (observed) {
      const polygon final = polygon::ofengine();
      for (observer* w : observers_) w->end(at, final, true, more);
    }
    more += cases::writewkt(poly_unit::pointlist.data(), poly_unit::pointcount);
    more += '\n';
    write(more);
  }

  // A line or a file that is not stepped: "FILE:LINE:COLUMN: REASON", or
  // "FILE: REASON" for a whole file (line 0).
  void badinput(const place& at, int column, const std::string& why) {
    worst(statusbad);
    for (observer* w : observers_) w->refused(at, column, why);
    error(at.line > 0 ? at.name + ":" + std::to_string(at.line) + ":" + std::to_string(column) +
                            ": " + why
                      : why);
  }

  // A line on err, after everything out has so far.
  void error(const std::string& text) {
    errno = 0;
    out_.flush();
    noteoutput();
    err_ << program << ": " << text << '\n' << std::flush;
  }

  // Before the next line is read: out gets what the last geometry wrote,
  // unless it may be held.
  void handover() {
    if (o_.holdoutput || !writing()) return;
    errno = 0;
    out_.flush();
    noteoutput();
  }

  // True while out takes what is written.
  bool writing() const { return writeerror_ < 0; }

  // The end: the observers finish, and the output's last piece is written.
  int finish() {
    for (observer* w : observers_) {
      const std::string failure = w->finish();
      if (!failure.empty()) {
        error(failure);
        worst(statusbad);
      }
    }
    errno = 0;
    out_.flush();
    noteoutput();
    if (!writing()) {
      err_ << program << ": cannot write the output: " << reason(writeerror_) << '\n'
           << std::flush;
      worst(statusbad);
    }
    return status;
  }

 private:
  const options& o_;
  std::ostream& out_;
  std::ostream& err_;
  const std::vector<observer*>& observers_;
  int writeerror_ = -1;  // the errno of the first write out refused; -1 while none
  std::vector<std::uint64_t> ticks_;

  void worst(int s) { status = std::max(status, s); }

  void write(const std::string& text) {
    if (!writing()) return;
    errno = 0;
    out_ << text;
    noteoutput();
  }

  void noteoutput() {
    if (writing() && !out_) writeerror_ = errno;
  }

  void internalerror(const place& at, long long k, const std::string& what) {
    worst(statusinternal);
    if (!observers_.empty()) {
      std::string more;  // nothing of it is written: the geometry ends here
      const polygon final = polygon::ofengine();
      for (observer* w : observers_) w->end(at, final, false, more);
    }
    error(at.name + ":" + std::to_string(at.line) + ": internal error: step " +
          std::to_string(k) + " " + what);
  }

  // The step R times from the same start, timed around the timed stretch
  // alone, then once more as offsetpolygon for the text. Every run must
  // leave the same bits.
  bool timedruns(stepinfo& s) {
    const poly_unit::enginestate start = poly_unit::savestate();
    poly_unit::enginestate first;
    ticks_.assign(static_cast<std::size_t>(o_.repeat), 0);
    for (long long r = 0; r < o_.repeat; ++r) {
      poly_unit::restorestate(start);
      const std::uint64_t c0 = clock_unit::readcycles();
      poly_unit::offsetstep(o_.expand);
      const std::uint64_t c1 = clock_unit::readcycles();
      ticks_[static_cast<std::size_t>(r)] = c1 - c0;
      if (r == 0)
        first = poly_unit::savestate();
      else if (!sameoutcome(first, poly_unit::savestate()))
        return false;
    }
    poly_unit::restorestate(start);
    poly_unit::offsetpolygon(o_.expand);
    if (!sameoutcome(first, poly_unit::savestate())) return false;

    std::sort(ticks_.begin(), ticks_.end());
    s.timed = true;
    s.minns = nanoseconds(ticks_.front());
    s.medianns = nanoseconds(ticks_[(ticks_.size() - 1) / 2]);
    s.maxns = nanoseconds(ticks_.back());
    return true;
  }
};

// Editors on some systems start a UTF-8 file with a byte order mark; the
// reader skips it and counts columns from after it.
constexpr std::size_t bombytes = 3;
bool startswithbom(const std::string& line) { return line.compare(0, bombytes, "\xEF\xBB\xBF") == 0; }

// Steps every geometry of one input, line by line.
void stepinput(runner& s, std::istream& in, const place& file) {
  linereader lines(in, maxlinebytes);
  place at = file;
  for (;;) {
    s.handover();
    if (!s.writing()) return;
    const linereader::status got = lines.next();
    at.line = lines.number();
    if (got == linereader::end) return;
    if (got == linereader::failed) {
      at.line = 0;
      s.badinput(at, 0, "cannot read " + file.name + ": " + reason(lines.error()));
      return;
    }
    if (got == linereader::toolong) {
      // The column of the first byte past the limit, as the reader counts
      // columns (after a byte order mark on the first line).
      const bool bom = at.line == 1 && startswithbom(lines.text());
      s.badinput(at, static_cast<int>(maxlinebytes + 1 - (bom ? bombytes : 0)),
                 "the line is longer than 1 MB");
      continue;
    }
    // Blank and comment lines give no entry.
    for (const cases::wktline& g : cases::readwktlines(lines.text(), cases::pointlimit{cases::maxpoints, false})) {
      const cases::readresult& r = g.result;
      if (!r.ok) {
        s.badinput(at, r.column, r.reason);
        continue;
      }
      // A number single precision changes is said once, where it stands.
      if (r.note.count > 0)
        s.error(at.name + ":" + std::to_string(at.line) + ":" + std::to_string(r.note.column) +
                ": note: " + cases::notetext(r.note));
      s.geometry(at, r.points);
    }
  }
}

// True when path names the same file as one of the inputs: saving there
// would replace the input with a picture.
bool isinput(const options& o, const std::string& path) {
  return cases::examinetarget(path, o.files).refused == cases::savetarget::input;
}

}  // namespace

int run(const options& o, std::istream& in, std::ostream& out, std::ostream& err,
        const std::vector<observer*>& observers) {
  // The options' own observers first, in the order their lines come, then
  // the caller's.
  findingsreporter findings;
  exactreporter exact(o.expand);
  const bool several = o.files.size() > 1;
  svgreporter svg(o.expand, several, nullptr);
  htmlreporter report(o.expand, several, o.exact ? &exact : nullptr);
  std::vector<observer*> all;
  if (o.findings) all.push_back(&findings);
  if (o.exact) all.push_back(&exact);
  // A file that cannot be made is said at once; the text goes on.
  std::vector<std::string> failures;
  const auto opened = [&](const std::string& why) {
    if (why.empty()) return true;
    failures.push_back(why);
    return false;
  };
  const auto notinput = [&](const std::string& path) {
    if (!isinput(o, path)) return true;
    failures.push_back("cannot write " + path + ": it is one of the input files");
    return false;
  };
  if (!o.svg.empty() && notinput(o.svg) && opened(svg.open(o.svg))) all.push_back(&svg);
  if (!o.report.empty() && notinput(o.report) && opened(report.open(o.report, o.exact)))
    all.push_back(&report);
  all.insert(all.end(), observers.begin(), observers.end());

  runner s(o, out, err, all);
  for (const std::string& why : failures) {
    s.error(why);
    s.status = std::max(s.status, statusbad);
  }
  for (std::size_t k = 0; k < o.files.size() && s.writing(); ++k) {
    place file;
    file.file = static_cast<int>(k) + 1;
    file.name = o.files[k];
    if (file.name == "-") {
      stepinput(s, in, file);
      continue;
    }
    // A folder opens as a file would, and fails only when read: ask first.
    struct stat st {};
    errno = 0;
    if (::stat(file.name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) errno = EISDIR;
    std::ifstream f;
    if (errno == 0) f.open(file.name, std::ios::binary);
    if (errno != 0 || !f.is_open()) {
      s.badinput(file, 0, "cannot read " + file.name + ": " + reason(errno));
      continue;
    }
    stepinput(s, f, file);
  }
  return s.finish();
}

}  // namespace stepper
