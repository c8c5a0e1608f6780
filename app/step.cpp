// marendo-step: the offset step without a window. Reads point lists as WKT,
// one per line, runs the engine's offset step on each, and prints what the
// window's message line would show after every step, then the polygon.
//
// Each geometry starts from the engine as the program starts it (every slot
// and the intersection state zero); each step works on what the previous
// step left, exactly as a held offset button does. No window hooks are
// installed, so the step neither redraws nor waits: same engine, same bits.
//
// Input errors: the first geometry that cannot be read (or a file that
// cannot) ends the run with status 2; the geometries before it have been
// stepped and printed, those after it are not.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cases/files.h"
#include "cases/wkt.h"
#include "clock/clock_unit.h"
#include "engine/poly_unit.h"

namespace {

const char* const program = "marendo-step";

const char* const usagetext =
    "Usage: marendo-step [--shrink | --expand] [--steps N | --until-refused] [--repeat R]\n"
    "                    [FILE ... | -]\n";

const char* const helptext =
    "Runs the polygon offset step on point lists given as WKT text, one geometry\n"
    "per line (blank lines and lines starting with '#' are skipped), read from the\n"
    "FILEs in turn, or from standard input when there is none or for '-'.\n"
    "\n"
    "  --shrink          move every edge inwards (the default)\n"
    "  --expand          move every edge outwards\n"
    "  --steps N         run N steps on each geometry, each on what the last left\n"
    "                    (default 1; 0 only prints the geometry)\n"
    "  --until-refused   step until the first refusal, at most 100000 steps\n"
    "  --repeat R        run every step R times from the same start and append the\n"
    "                    cycle-counter time of one run: min=A median=B max=C ns\n"
    "                    (the median of an even count is the lower middle one)\n"
    "  --help            show this text\n"
    "  --version         show the version\n"
    "\n"
    "For every step a line 'K CODE TEXT': the step K from 1, the result code\n"
    "(0 OK, 1 insufficient points, 2 polygon not closed, 3 wrong polygon,\n"
    "4 duplicate point, 5 intersecting edges, 6 polygon collapsed) and the text\n"
    "the window's message line shows; after a refused step a line '  at: WHERE';\n"
    "after the last step of a geometry the polygon as WKT.\n"
    "\n"
    "Exit status: 0 every step OK, 1 a step was refused, 2 bad usage or input\n"
    "(the reason and FILE:LINE:COLUMN on standard error; the geometries before it\n"
    "are still stepped, the rest are not), 3 an internal error: repeated runs of a\n"
    "step disagreed, or the step raised an arithmetic error (said on standard error).\n";

// The most steps --until-refused runs on one geometry.
constexpr long long untillimit = 100000;
// Upper bounds that keep the counts in range; more would only fill the disk.
constexpr long long maxsteps = 1000000000;
constexpr long long maxrepeat = 1000000;

struct options {
  bool expand = false;
  bool shrinkgiven = false;
  bool expandgiven = false;
  long long steps = 1;
  bool stepsgiven = false;
  bool untilrefused = false;
  long long repeat = 0;  // 0: not timed
  std::vector<std::string> files;
};

int usageerror(const std::string& why) {
  std::fprintf(stderr, "%s: %s\n%sTry 'marendo-step --help' for more.\n", program, why.c_str(),
               usagetext);
  return 2;
}

// A whole decimal count in lo..hi, digits only.
bool parsecount(const std::string& text, long long lo, long long hi, long long& out) {
  if (text.empty() || text.size() > 12) return false;
  long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return false;
  out = v;
  return true;
}

// Parses argv; returns -1 to go on, else the exit status.
int parseoptions(int argc, char** argv, options& o) {
  bool filesonly = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (filesonly || arg == "-" || arg.empty() || arg[0] != '-') {
      o.files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      filesonly = true;
      continue;
    }
    std::string value;
    bool hasvalue = false;
    const std::size_t eq = arg.find('=');
    if (arg.compare(0, 2, "--") == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      hasvalue = true;
    }
    const bool takesvalue = arg == "--steps" || arg == "--repeat";
    if (hasvalue && !takesvalue) return usageerror("option '" + arg + "' takes no value");
    if (takesvalue && !hasvalue) {
      if (i + 1 >= argc) return usageerror("option '" + arg + "' needs a number");
      value = argv[++i];
    }
    if (arg == "--help") {
      std::fputs(usagetext, stdout);
      std::fputs(helptext, stdout);
      return 0;
    } else if (arg == "--version") {
      std::printf("%s %s\n", program, MARENDO_VERSION);
      return 0;
    } else if (arg == "--shrink") {
      o.shrinkgiven = true;
      o.expand = false;
    } else if (arg == "--expand") {
      o.expandgiven = true;
      o.expand = true;
    } else if (arg == "--until-refused") {
      o.untilrefused = true;
    } else if (arg == "--steps") {
      if (!parsecount(value, 0, maxsteps, o.steps))
        return usageerror("--steps needs a whole number from 0 to 1000000000, not '" + value + "'");
      o.stepsgiven = true;
    } else if (arg == "--repeat") {
      if (!parsecount(value, 1, maxrepeat, o.repeat))
        return usageerror("--repeat needs a whole number from 1 to 1000000, not '" + value + "'");
    } else {
      return usageerror("unknown option '" + arg + "'");
    }
  }
  if (o.shrinkgiven && o.expandgiven) return usageerror("--shrink and --expand exclude each other");
  if (o.stepsgiven && o.untilrefused)
    return usageerror("--steps and --until-refused exclude each other");
  if (o.files.empty()) o.files.push_back("-");
  return -1;
}

// The engine's whole state, so that a step can run again from the same start.
struct enginestate {
  poly_unit::fpoint points[poly_unit::maxpoints];
  poly_unit::edgerec edges[poly_unit::maxpoints];
  std::uint8_t pointcount, edgecount, polystatus, isect_ok;
  float isect_s, isect_t;
};

void save(enginestate& s) {
  std::memcpy(s.points, poly_unit::pointlist.data(), sizeof s.points);
  std::memcpy(s.edges, poly_unit::edgelist.data(), sizeof s.edges);
  s.pointcount = poly_unit::pointcount;
  s.edgecount = poly_unit::edgecount;
  s.polystatus = poly_unit::polystatus;
  s.isect_ok = poly_unit::isect_ok;
  s.isect_s = poly_unit::isect_s;
  s.isect_t = poly_unit::isect_t;
}

void restore(const enginestate& s) {
  std::memcpy(poly_unit::pointlist.data(), s.points, sizeof s.points);
  std::memcpy(poly_unit::edgelist.data(), s.edges, sizeof s.edges);
  poly_unit::pointcount = s.pointcount;
  poly_unit::edgecount = s.edgecount;
  poly_unit::polystatus = s.polystatus;
  poly_unit::isect_ok = s.isect_ok;
  poly_unit::isect_s = s.isect_s;
  poly_unit::isect_t = s.isect_t;
}

// What a step leaves that the next one reads: the code and the point list.
bool sameoutcome(const enginestate& a, const enginestate& b) {
  return a.polystatus == b.polystatus && a.pointcount == b.pointcount &&
         std::memcmp(a.points, b.points, sizeof a.points) == 0;
}

void loadfresh(const std::vector<poly_unit::fpoint>& pts) {
  enginestate s;
  std::memset(&s, 0, sizeof s);
  std::copy(pts.begin(), pts.end(), s.points);
  s.pointcount = static_cast<std::uint8_t>(pts.size());
  restore(s);
}

std::int64_t nanoseconds(std::uint64_t ticks) {
  return std::llrint(static_cast<long double>(ticks) * 1000.0L /
                     static_cast<long double>(clock_unit::ticksperusec));
}

class stepper {
 public:
  explicit stepper(const options& o) : o_(o) {}

  bool anyrefused = false;
  bool failed = false;  // an internal error ended the run

  void run(const std::vector<poly_unit::fpoint>& pts) {
    if (!calibrated_) {
      clock_unit::initialization();
      calibrated_ = true;
    }
    loadfresh(pts);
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
      if (code != 0) {
        line += "  at: ";
        line += poly_unit::refusalwhere();
        line += '\n';
      }
      std::fwrite(line.data(), 1, line.size(), stdout);
      if (code != 0) {
        anyrefused = true;
        if (o_.untilrefused) break;
      }
    }
    std::string wkt = cases::writewkt(poly_unit::pointlist.data(), poly_unit::pointcount);
    wkt += '\n';
    std::fwrite(wkt.data(), 1, wkt.size(), stdout);
  }

 private:
  const options& o_;
  bool calibrated_ = false;

  void internalerror(long long k, const std::string& what) {
    failed = true;
    std::fflush(stdout);
    std::fprintf(stderr, "%s: internal error: step %lld %s\n", program, k, what.c_str());
  }
  std::vector<std::uint64_t> ticks_;

  // The step R times from the same start, timed around the timed stretch
  // alone, then once more as offsetpolygon for the text. Every run must
  // leave the same bits.
  bool timedruns(std::string& timing) {
    enginestate start, first, now;
    save(start);
    ticks_.assign(static_cast<std::size_t>(o_.repeat), 0);
    for (long long r = 0; r < o_.repeat; ++r) {
      restore(start);
      const std::uint64_t c0 = clock_unit::readcycles();
      poly_unit::offsetstep(o_.expand);
      const std::uint64_t c1 = clock_unit::readcycles();
      ticks_[static_cast<std::size_t>(r)] = c1 - c0;
      save(r == 0 ? first : now);
      if (r > 0 && !sameoutcome(first, now)) return false;
    }
    restore(start);
    poly_unit::offsetpolygon(o_.expand);
    save(now);
    if (!sameoutcome(first, now)) return false;

    std::sort(ticks_.begin(), ticks_.end());
    timing = " min=" + std::to_string(nanoseconds(ticks_.front())) +
             " median=" + std::to_string(nanoseconds(ticks_[(ticks_.size() - 1) / 2])) +
             " max=" + std::to_string(nanoseconds(ticks_.back())) + " ns";
    return true;
  }
};

void inputerror(const std::string& text) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s\n", program, text.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  options o;
  const int early = parseoptions(argc, argv, o);
  if (early >= 0) return early;

  static char outbuf[1 << 16];
  std::setvbuf(stdout, outbuf, _IOFBF, sizeof outbuf);
  stepper s(o);
  int status = 0;
  for (const std::string& file : o.files) {
    const cases::textresult in =
        file == "-" ? cases::readtextfd(0, "-") : cases::readtextfile(file);
    if (!in.ok) {
      inputerror(in.error);
      status = 2;
      break;
    }
    for (const cases::wktline& g : cases::readwktlines(in.text)) {
      if (!g.result.ok) {
        if (g.result.line > 0)
          inputerror(file + ":" + std::to_string(g.result.line) + ":" +
                     std::to_string(g.result.column) + ": " + g.result.reason);
        else
          inputerror(file + ": " + g.result.reason);
        status = 2;
        break;
      }
      s.run(g.result.points);
      if (s.failed) break;
    }
    if (status != 0 || s.failed) break;
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "%s: cannot write the output: %s\n", program, strerrordesc_np(errno));
    return 2;
  }
  if (s.failed) return 3;
  if (status != 0) return status;
  return s.anyrefused ? 1 : 0;
}
