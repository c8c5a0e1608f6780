#include "stepper/stepper.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "cases/files.h"
#include "cases/wkt.h"
#include "clock/clock_unit.h"
#include "engine/poly_unit.h"

namespace stepper {

namespace {

const char* const program = "marendo-step";

// The clock calibrates once a process (half a second), before the first
// step, so that options and input errors answer at once.
bool calibrated = false;

std::string reason(int e) { return e != 0 ? strerrordesc_np(e) : "the stream failed"; }

// Standard input, bounded as a file is: at most one byte past the limit is read.
cases::textresult readstream(std::istream& in) {
  cases::textresult r;
  std::string text(cases::maxtextbytes + 1, '\0');
  errno = 0;
  in.read(&text[0], static_cast<std::streamsize>(text.size()));
  if (in.bad()) {
    r.error = "cannot read -: " + reason(errno);
    return r;
  }
  const std::size_t got = static_cast<std::size_t>(in.gcount());
  if (got > cases::maxtextbytes) {
    r.error = "- is larger than 1 MB";
    return r;
  }
  text.resize(got);
  r.ok = true;
  r.text = std::move(text);
  return r;
}

// What a step leaves that the next one reads: the code and the point list.
bool sameoutcome(const poly_unit::enginestate& a, const poly_unit::enginestate& b) {
  return a.polystatus == b.polystatus && a.pointcount == b.pointcount &&
         std::memcmp(a.pointlist.data(), b.pointlist.data(), sizeof(poly_unit::fpoint) *
                                                                  poly_unit::maxpoints) == 0;
}

std::int64_t nanoseconds(std::uint64_t ticks) {
  return std::llrint(static_cast<long double>(ticks) * 1000.0L /
                     static_cast<long double>(clock_unit::ticksperusec));
}

class runner {
 public:
  runner(const options& o, std::ostream& out, std::ostream& err) : o_(o), out_(out), err_(err) {}

  bool anyrefused = false;
  bool failed = false;  // an internal error ended the run

  // Steps one geometry from a fresh engine and reports it.
  void geometry(const std::vector<poly_unit::fpoint>& pts) {
    if (!calibrated) {
      clock_unit::initialization();
      calibrated = true;
    }
    poly_unit::resetstate();
    std::copy(pts.begin(), pts.end(), poly_unit::pointlist.data());
    poly_unit::pointcount = static_cast<std::uint8_t>(pts.size());
    const long long steps = o_.untilrefused ? untillimit : o_.steps;
    std::string line;
    for (long long k = 1; k <= steps; ++k) {
      std::string timing;
      try {
        if (o_.repeat > 0) {
          if (!timedruns(timing)) {
            internalerror(k, "gave different results when repeated");
            return;
          }
        } else {
          poly_unit::offsetpolygon(o_.expand);
        }
      } catch (const platform::Exception& e) {
        internalerror(k, std::string("raised \"") + e.what() + "\"");
        return;
      }
      const int code = poly_unit::polystatus;
      line = std::to_string(k);
      line += ' ';
      line += std::to_string(code);
      line += ' ';
      line += poly_unit::resulttext();
      line += timing;
      line += '\n';
      if (code != poly_unit::status_ok) {
        line += "  at: ";
        line += poly_unit::refusalwhere();
        line += '\n';
      }
      write(line);
      if (code != poly_unit::status_ok) {
        anyrefused = true;
        if (o_.untilrefused) break;
      }
    }
    write(cases::writewkt(poly_unit::pointlist.data(), poly_unit::pointcount) + "\n");
  }

  // A line on err, after everything out has so far.
  void error(const std::string& text) {
    errno = 0;
    out_.flush();
    noteoutput();
    err_ << program << ": " << text << '\n' << std::flush;
  }

  // True while out takes what is written.
  bool writing() const { return writeerror_ < 0; }

  // The output's end: 2 with the reason on err when out could not take it all.
  int finish() {
    errno = 0;
    out_.flush();
    noteoutput();
    if (writing()) return 0;
    err_ << program << ": cannot write the output: " << reason(writeerror_) << '\n' << std::flush;
    return 2;
  }

 private:
  const options& o_;
  std::ostream& out_;
  std::ostream& err_;
  int writeerror_ = -1;  // the errno of the first write out refused; -1 while none
  std::vector<std::uint64_t> ticks_;

  void write(const std::string& text) {
    if (!writing()) return;
    errno = 0;
    out_ << text;
    noteoutput();
  }

  void noteoutput() {
    if (writing() && !out_) writeerror_ = errno;
  }

  void internalerror(long long k, const std::string& what) {
    failed = true;
    error("internal error: step " + std::to_string(k) + " " + what);
  }

  // The step R times from the same start, timed around the timed stretch
  // alone, then once more as offsetpolygon for the text. Every run must
  // leave the same bits.
  bool timedruns(std::string& timing) {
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
    timing = " min=" + std::to_string(nanoseconds(ticks_.front())) +
             " median=" + std::to_string(nanoseconds(ticks_[(ticks_.size() - 1) / 2])) +
             " max=" + std::to_string(nanoseconds(ticks_.back())) + " ns";
    return true;
  }
};

}  // namespace

int run(const options& o, std::istream& in, std::ostream& out, std::ostream& err) {
  runner s(o, out, err);
  int status = 0;
  for (const std::string& file : o.files) {
    const cases::textresult text = file == "-" ? readstream(in) : cases::readtextfile(file);
    if (!text.ok) {
      s.error(text.error);
      status = 2;
      break;
    }
    for (const cases::wktline& g : cases::readwktlines(text.text)) {
      const cases::readresult& r = g.result;
      if (!r.ok) {
        s.error(r.line > 0 ? file + ":" + std::to_string(r.line) + ":" +
                                 std::to_string(r.column) + ": " + r.reason
                           : file + ": " + r.reason);
        status = 2;
        break;
      }
      s.geometry(r.points);
      if (s.failed || !s.writing()) break;
    }
    if (status != 0 || s.failed || !s.writing()) break;
  }
  const int output = s.finish();
  if (output != 0) return output;
  if (s.failed) return 3;
  if (status != 0) return status;
  return s.anyrefused ? 1 : 0;
}

}  // namespace stepper
