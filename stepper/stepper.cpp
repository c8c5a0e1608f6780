#include "stepper/stepper.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <condition_variable>
#include <fstream>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <streambuf>
#include <utility>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "cases/files.h"
#include "cases/wkt.h"
#include "clock/clock_unit.h"
#include "engine/poly_unit.h"
#include "engine/polygon.h"
#include "engine/reduce.h"
#include "engine/sized.h"
#include "exact/steperror.h"
#include "stepper/linereader.h"
#include "stepper/readerbase.h"
#include "stepper/rings.h"
#include "stepper/reporters.h"
#include "stepper/sources.h"

namespace stepper {

namespace {

const char* const program = "marendo-step";

// The clock calibrates once a process, before the first step, so that
// options and input errors answer at once; the stepper's own calibration
// takes at most 50 ms. Any worker may be the first to step.
std::once_flag calibration;

std::string reason(int e) { return e != 0 ? strerrordesc_np(e) : "the stream failed"; }


std::int64_t nanoseconds(std::uint64_t ticks) {
  return std::llrint(static_cast<long double>(ticks) * 1000.0L /
                     static_cast<long double>(clock_unit::ticksperusec));
}

// Exit statuses, worse ones higher.
constexpr int statusok = 0;
constexpr int statusrefused = 1;
constexpr int statusbad = 2;
constexpr int statusinternal = 3;

// One line of input for a worker: a line to read and step, or a refusal the
// reading already decided (a line too long, a file that cannot be read).
struct inputline {
  place at;
  bool prepared = false;  // a refusal: column and why
  std::string text;       // the line, without its '\n'
  int column = 0;
  std::string why;
  // A geometry a reader of another format read already: its points, and
  // what the reader knows of it (at.label is its PLACE).
  bool geometry = false;
  std::vector<poly_unit::fpoint> points;
  std::string desc;
  std::optional<long long> srid;
  cases::roundingnote note;
  // A "#!" line before it: the geometry's own way, steps and distance.
  bool directed = false;
  directive d;
};

// What a worker takes at once: a few lines in input order. Its storage is
// kept from one use to the next.
struct job {
  std::vector<inputline> lines;
  std::size_t count = 0;  // of lines, the ones in use
  std::size_t bytes = 0;  // their text

  inputline& add() {
    if (count == lines.size()) lines.emplace_back();
    inputline& l = lines[count++];
    l.prepared = false;
    // What a geometry of another reader left: its points are given back,
    // so that one large ring does not stay held by a slot.
    if (l.geometry) std::vector<poly_unit::fpoint>().swap(l.points);
    l.geometry = false;
    l.desc.clear();
    l.srid.reset();
    l.note = cases::roundingnote{};
    l.directed = false;
    l.at.label.clear();
    return l;
  }
  void clear() {
    count = 0;
    bytes = 0;
  }
};

// What one job leaves for the output, in order: pieces of standard output
// and of standard error, the worst status, and for the files that follow
// the run (the SVG, the report) each geometry's run and each refused line.
struct record {
  struct piece {
    bool err = false;
    std::string text;
  };
  struct refusal {
    place at;
    int column = 0;
    std::string why;
  };
  std::vector<piece> pieces;
  int status = statusok;
  std::vector<pictures::geometryrun> runs;
  std::size_t runcount = 0;  // of runs, the ones this job filled (storage is kept)
  std::vector<refusal> refused;
  std::vector<std::string> reduced;  // --reduce-out's entries, each whole lines

  void clear() {
    for (piece& p : pieces) p.text.clear();
    pieces.clear();
    status = statusok;
    runcount = 0;
    refused.clear();
    reduced.clear();
  }
  // The standard output text at the end of the record, to append to.
  std::string& text() {
    if (pieces.empty() || pieces.back().err) pieces.push_back({false, std::string()});
    return pieces.back().text;
  }
  void out(const std::string& t) { text() += t; }
  void err(const std::string& text) { pieces.push_back({true, text + "\n"}); }
  void worst(int s) { status = std::max(status, s); }
  pictures::geometryrun& nextrun() {
    if (runcount == runs.size()) runs.emplace_back();
    return runs[runcount++];
  }
};

// The engine a worker steps on: one of its own, whose rows grow to the
// longest ring it has met and are reused after that.
using instance = poly_unit::sizedengine;

// What a worker keeps between steps so that a step allocates nothing: the
// times of --repeat's runs, and the corners before a step and after its
// first run.
struct scratch {
  std::vector<std::uint64_t> ticks;
  std::vector<poly_unit::fpoint> before;
  std::vector<poly_unit::fpoint> first;
  // With --reduce: the inputs of the step before and of this step.
  std::vector<poly_unit::fpoint> inputbefore;
  std::vector<poly_unit::fpoint> input;
};

// The recorder of the SVG and the report inside a worker: each geometry's
// run goes into the job's record, for the output's order.
class capturingrecorder : public runrecorder {
 public:
  using runrecorder::runrecorder;
  record* target = nullptr;

 protected:
  void written(const pictures::geometryrun& r) override {
    if (target) target->nextrun() = r;
  }
};

// The step R times from the same start, timed around the timed stretch
// alone, then once more as a whole step for the text. Every run must leave
// the same code and the same bits.
bool timedruns(instance& e, const options& o, scratch& w, stepinfo& s) {
  const poly_unit::cornerspan now = e.corners();
  w.before.assign(now.data, now.data + now.count);
  const poly_unit::cornerspan before{w.before.data(), static_cast<std::uint32_t>(w.before.size())};
  w.ticks.assign(static_cast<std::size_t>(o.repeat), 0);
  std::uint8_t firstcode = 0;
  for (long long r = 0; r < o.repeat; ++r) {
    e.load(before);
    const std::uint64_t c0 = clock_unit::readcycles();
    const std::uint8_t code = poly_unit::offsetstep(e, o.expand);
    const std::uint64_t c1 = clock_unit::readcycles();
    w.ticks[static_cast<std::size_t>(r)] = c1 - c0;
    const poly_unit::cornerspan got = e.corners();
    if (r == 0) {
      firstcode = code;
      w.first.assign(got.data, got.data + got.count);
    } else if (code != firstcode ||
               !poly_unit::samecorners(got, {w.first.data(), static_cast<std::uint32_t>(w.first.size())})) {
      return false;
    }
  }
  e.load(before);
  const std::uint8_t code = poly_unit::step(e, o.expand);
  if (code != firstcode ||
      !poly_unit::samecorners(e.corners(), {w.first.data(), static_cast<std::uint32_t>(w.first.size())}))
    return false;

  std::sort(w.ticks.begin(), w.ticks.end());
  s.timed = true;
  s.minns = nanoseconds(w.ticks.front());
  s.medianns = nanoseconds(w.ticks[(w.ticks.size() - 1) / 2]);
  s.maxns = nanoseconds(w.ticks.back());
  return true;
}

// Ends a geometry that an internal error stopped: its polygon is not written.
void internalerror(const instance& engine, const std::vector<observer*>& observers,
                   const place& at, long long k, const std::string& what, record& r) {
  r.worst(statusinternal);
  if (!observers.empty()) {
    std::string more;  // nothing of it is written: the geometry ends here
    const polygon final = polygon::of(engine.corners());
    for (observer* w : observers) w->end(at, final, false, more);
  }
  r.err(std::string(program) + ": " + placetext(at) + ": internal error: step " +
        std::to_string(k) + " " + what);
}

bool isclosed(const std::vector<poly_unit::fpoint>& pts) {
  return cases::closedring(pts.data(), pts.size());
}

// The regression file's "#!" line that replays a reduced case: the way,
// the steps (2 when an OK step comes before the refusal) and the distance
// as given, when it is not the default.
std::string replayline(const options& o, bool okfirst) {
  std::string d = o.expand ? "#! --expand" : "#! --shrink";
  d += okfirst ? " --steps 2" : " --steps 1";
  if (o.distancetext != defaultdistancetext) d += " --distance " + o.distancetext;
  return d + "\n";
}

// --reduce: the refusal with code at step k shrunk to a smallest case with
// its outcome, on an engine of the judge's own; inputbefore and input are
// the inputs of steps k - 1 and k. Writes "  reduced: N to M corners: WKT"
// to line and --reduce-out's entry to r.
void reduceone(const options& o, const place& at, std::uint8_t code, long long k,
               const std::string& text, const std::vector<poly_unit::fpoint>& inputbefore,
               const std::vector<poly_unit::fpoint>& input, std::string& line, record& r) {
  const reduce::outcome want = reduce::outcomeof(code, k, o.expand, o.distance);
  const std::vector<poly_unit::fpoint>& from = want.okfirst ? inputbefore : input;
  std::string wkt;
  std::size_t n = 0, m = 0;
  if (!reduce::reducible(code) || !isclosed(from)) {
    // Its own smallest: nothing smaller gives "insufficient points" or an
    // open ring in the same way.
    n = m = isclosed(from) ? from.size() - 1 : from.size();
    wkt = cases::writewkt(from);
  } else {
    const reduce::corners start = reduce::opened(from);
    const reduce::result got = reduce::shrink(start, reduce::enginejudge(want));
    if (!got.kept) {
      line += "  reduced: the refusal did not come again on an engine of its own\n";
      return;
    }
    n = start.size();
    m = got.best.size();
    wkt = cases::writewkt(reduce::closed(got.best));
  }
  line += "  reduced: " + std::to_string(n) + " to " + std::to_string(m) + " corners: " + wkt + "\n";
  if (o.reduceout.empty()) return;
  std::string entry = "# " + placetext(at) + (o.expand ? " expand" : " shrink") + " step " +
                      std::to_string(k) + " " + text + ", reduced from " + std::to_string(n) +
                      " to " + std::to_string(m) + " corners\n";
  entry += replayline(o, want.okfirst);
  entry += wkt + "\n";
  r.reduced.push_back(std::move(entry));
}

// Steps one geometry on the worker's engine from the engine's start state
// and writes its lines into r: "# PLACE", every step, the final polygon.
void stepgeometry(instance& engine, const options& o, const std::vector<observer*>& observers,
                  scratch& w, const place& at, const std::vector<poly_unit::fpoint>& pts,
                  record& r, const std::string& header = "") {
  std::call_once(calibration, clock_unit::stepperinitialization);
  engine.distance = o.distance;
  engine.load({pts.data(), static_cast<std::uint32_t>(pts.size())});
  r.out("# " + placetext(at) + "\n" + header);
  const bool observed = !observers.empty();
  if (observed) {
    const polygon start = polygon::of(engine.corners());
    for (observer* v : observers) v->start(at, start);
  }
  const long long steps = o.untilrefused ? untillimit : o.steps;
  std::string line, more, text;
  stepinfo s;
  bool refused = false;
  // --reduce: the first refusal, its code, step and text.
  std::uint8_t firstcode = poly_unit::status_ok;
  long long firstk = 0;
  std::string firsttext;
  std::string reduced;
  for (long long k = 1; k <= steps; ++k) {
    // The list a step works on is the one the step before left.
    if (observed) {
      if (k == 1)
        s.before.assign(engine.corners());
      else
        std::swap(s.before, s.after);
    }
    if (o.reduce && firstk == 0) {
      const poly_unit::cornerspan now = engine.corners();
      w.inputbefore.swap(w.input);
      w.input.assign(now.data, now.data + now.count);
    }
    s.timed = false;
    std::uint8_t code = 0;
    try {
      if (o.repeat > 0) {
        if (!timedruns(engine, o, w, s)) {
          internalerror(engine, observers, at, k, "gave different results when repeated", r);
          return;
        }
        code = engine.polystatus();
      } else {
        code = poly_unit::step(engine, o.expand);
      }
      text = engine.resulttext();
    } catch (const platform::Exception& e) {
      internalerror(engine, observers, at, k, std::string("raised \"") + e.what() + "\"", r);
      return;
    }
    // The step's own ticks, for times the text rounds to 0 usecs; the
    // median of the runs with --repeat.
    s.ns = s.timed ? s.medianns : nanoseconds(static_cast<std::uint64_t>(engine.ticks()));
    line = std::to_string(k);
    line += ' ';
    line += std::to_string(code);
    line += ' ';
    line += text;
    if (s.timed) {
      line += " min=" + std::to_string(s.minns) + " median=" + std::to_string(s.medianns) +
              " max=" + std::to_string(s.maxns) + " ns";
    }
    more.clear();
    const std::string where = code != poly_unit::status_ok ? engine.where() : std::string();
    if (observed) {
      s.k = k;
      s.code = code;
      s.text = text;
      s.where = where;
      // The time the text shows, from the same ticks.
      s.usecs = code == poly_unit::status_ok ? clock_unit::cyclestousec(engine.ticks()) : -1;
      s.after.assign(engine.corners());
      const bool meeting = code == poly_unit::status_intersectingedges;
      s.first = meeting ? static_cast<int>(engine.refusal().first) : 0;
      s.second = meeting ? static_cast<int>(engine.refusal().second) : 0;
      s.collapsed = code == poly_unit::status_collapsed;
      if (s.collapsed)
        s.moved.assign(engine.collapsed());
      else
        s.moved.assign({nullptr, 0});
      s.expand = s.collapsed ? engine.refusal().expand : o.expand;
      for (observer* v : observers) v->step(at, s, line, more);
    }
    line += '\n';
    if (code != poly_unit::status_ok) {
      line += "  at: ";
      line += where;
      line += '\n';
    }
    line += more;
    r.out(line);
    if (code != poly_unit::status_ok) {
      r.worst(statusrefused);
      refused = true;
      if (o.reduce && firstk == 0) {
        firstk = k;
        firstcode = code;
        firsttext = text;
      }
      if (o.untilrefused) break;
    }
  }
  more.clear();
  // The cap of --until-refused reached: said, so that nobody takes it for a
  // step the output lost.
  if (o.untilrefused && !refused)
    more += "  stopped: " + std::to_string(untillimit) + " steps, none refused\n";
  if (observed) {
    const polygon final = polygon::of(engine.corners());
    for (observer* v : observers) v->end(at, final, true, more);
  }
  r.out(more);
  // The final polygon's text goes straight into the output, held once.
  const poly_unit::cornerspan final = engine.corners();
  cases::appendwkt(r.text(), final.data, static_cast<long long>(final.count));
  more = "\n";
  if (firstk > 0) reduceone(o, at, firstcode, firstk, firsttext, w.inputbefore, w.input, more, r);
  r.out(more);
}

// A worker: its engine, its own observers of the options (findings, exact
// errors, the runs for the SVG and the report) and the caller's, and what
// it keeps between geometries.
class worker {
 public:
  worker(const options& o, bool recordruns, const std::vector<observer*>& extra)
      : o_(o),
        findings_(o.maxfindings),
        exact_(o.expand, o.distancetext == defaultdistancetext ? "" : o.distancetext,
               o.maxfindings),
        recorder_(o.expand, o.files.size() > 1, o.exact ? &exact_ : nullptr) {
    if (o.findings) observers_.push_back(&findings_);
    if (o.exact) observers_.push_back(&exact_);
    if (recordruns) observers_.push_back(&recorder_);
    observers_.insert(observers_.end(), extra.begin(), extra.end());
  }

  // Reads the job's lines and steps what they hold, into r.
  void process(const job& j, record& r) {
    r.clear();
    recorder_.target = &r;
    for (std::size_t k = 0; k < j.count; ++k) process(j.lines[k], r);
  }

 private:
  void process(const inputline& j, record& r) {
    if (j.prepared) {
      refuse(j.at, j.column, j.why, r);
      return;
    }
    // A "#!" line's options hold for this geometry alone.
    options directed;
    if (j.directed) directed = applied(o_, j.d);
    const options& o = j.directed ? directed : o_;
    exact_.setway(o.expand, o.distancetext == defaultdistancetext ? "" : o.distancetext, o.distance);
    recorder_.setway(o.expand, o.distancetext == defaultdistancetext ? "" : o.distancetext);
    if (j.geometry) {
      if (j.note.count > 0) note(j.at.name, j.note.line, j.note.column, j.note, r);
      place at = j.at;
      const std::string header = described(j.desc, j.srid, at);
      stepgeometry(engine_, o, observers_, scratch_, at, j.points, r, header);
      return;
    }
    // Blank and comment lines give no entry.
    if (hassrid(j.text)) {
      // EWKT: the SRID read and kept, the WKT as on any other line.
      sourceoptions so;
      so.maxpoints = o_.maxpoints;
      readers::parsed got = readers::readwkttext(j.text, {j.at.line, 1}, so);
      if (!got.ok) {
        refuse(j.at, static_cast<int>(got.at.column), got.reason, r);
        return;
      }
      if (got.note.count > 0) note(j.at.name, j.at.line, got.note.column, got.note, r);
      place at = j.at;
      const std::string header = described("", got.srid, at);
      stepgeometry(engine_, o, observers_, scratch_, at, got.parts.front(), r, header);
      return;
    }
    for (const cases::wktline& g : cases::readwktlines(j.text, cases::pointlimit{o_.maxpoints, false})) {
      const cases::readresult& got = g.result;
      if (!got.ok) {
        refuse(j.at, got.column, got.reason, r);
      } else {
        // A number single precision changes is said once, where it stands.
        if (got.note.count > 0) note(j.at.name, j.at.line, got.note.column, got.note, r);
        stepgeometry(engine_, o, observers_, scratch_, j.at, got.points, r);
      }
    }
  }

  const options& o_;
  instance engine_;
  findingsreporter findings_;
  exactreporter exact_;
  capturingrecorder recorder_;
  std::vector<observer*> observers_;
  scratch scratch_;

  // "FILE:LINE:COLUMN: note: TEXT": a number single precision changes.
  static void note(const std::string& file, long long line, int column,
                   const cases::roundingnote& n, record& r) {
    r.err(std::string(program) + ": " + file + ":" + std::to_string(line) + ":" +
          std::to_string(column) + ": note: " + cases::notetext(n));
  }

  // What a reader knew of a geometry besides its points: the comment lines
  // after its "# PLACE" ("#   desc: TEXT", "#   SRID=n"), and at.about
  // ("desc: TEXT; SRID=n") for the pictures and the report.
  static std::string described(const std::string& desc, std::optional<long long> srid, place& at) {
    std::string header;
    if (!desc.empty()) {
      header += "#   desc: " + oneline(desc) + "\n";
      at.about = "desc: " + oneline(desc);
    }
    if (srid) {
      header += "#   SRID=" + std::to_string(*srid) + "\n";
      at.about += (at.about.empty() ? "" : "; ") + std::string("SRID=") + std::to_string(*srid);
    }
    return header;
  }

  // A description on one comment line: its runs of white space (line
  // ends included) one blank each, none at either end.
  static std::string oneline(const std::string& text) {
    std::string t;
    bool blank = false;
    for (char c : text) {
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f') {
        blank = !t.empty();
        continue;
      }
      if (blank) t += ' ';
      blank = false;
      t += c;
    }
    return t;
  }

  // True when the line starts with EWKT's "SRID=".
  static bool hassrid(const std::string& text) {
    const readers::ewktprefix u = readers::sridof(text);
    return !u.ok || u.srid.has_value();
  }

  // "FILE:LINE:COLUMN: REASON", or "REASON" for a whole file (line 0).
  void refuse(const place& at, int column, const std::string& why, record& r) {
    r.worst(statusbad);
    for (observer* w : observers_) w->refused(at, column, why);
    r.refused.push_back({at, column, why});
    r.err(std::string(program) + ": " +
          (at.line > 0 ? placetext(at) + ":" + std::to_string(column) + ": " + why : why));
  }
};

// What follows the run in input order beside the text: the SVG file and
// the report, each geometry's run and each refused line.
class sink {
 public:
  virtual ~sink() = default;
  virtual void refused(const place& at, int column, const std::string& reason) {
    (void)at;
    (void)column;
    (void)reason;
  }
  virtual void written(const pictures::geometryrun& r) = 0;
  // A reduced case's entry for --reduce-out.
  virtual void reduced(const std::string& entry) { (void)entry; }
  // "" or why the file could not be saved.
  virtual std::string finish() = 0;
};

// The output side: writes each record in input order, hands the runs and
// refusals to the files that follow the run, and keeps the exit status.
class writer {
 public:
  writer(const options& o, std::ostream& out, std::ostream& err,
         const std::vector<sink*>& sinks)
      : o_(o), out_(out), err_(err), sinks_(sinks) {}

  int status = statusok;  // the worst seen so far

  void emit(const record& r) {
    worst(r.status);
    for (const record::piece& p : r.pieces) {
      if (p.err)
        errorline(p.text);
      else
        write(p.text);
    }
    for (const record::refusal& f : r.refused)
      for (sink* w : sinks_) w->refused(f.at, f.column, f.why);
    for (std::size_t k = 0; k < r.runcount; ++k)
      for (sink* w : sinks_) w->written(r.runs[k]);
    for (const std::string& e : r.reduced)
      for (sink* w : sinks_) w->reduced(e);
    handover();
  }

  // A line on err, after everything out has so far.
  void error(const std::string& text) { errorline(std::string(program) + ": " + text + "\n"); }

  // True while out takes what is written.
  bool writing() const { return writeerror_ < 0; }

  void worst(int s) { status = std::max(status, s); }

  // The end: the files finish, and the output's last piece is written.
  int finish(const std::vector<observer*>& observers) {
    std::vector<std::string> failures;
    for (sink* w : sinks_) failures.push_back(w->finish());
    for (observer* w : observers) failures.push_back(w->finish());
    for (const std::string& failure : failures) {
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
  const std::vector<sink*>& sinks_;
  int writeerror_ = -1;  // the errno of the first write out refused; -1 while none

  void errorline(const std::string& text) {
    errno = 0;
    out_.flush();
    noteoutput();
    err_ << text << std::flush;
  }

  // After each record: out gets what it wrote, unless it may be held.
  void handover() {
    if (o_.holdoutput || !writing()) return;
    errno = 0;
    out_.flush();
    noteoutput();
  }

  void write(const std::string& text) {
    if (!writing()) return;
    errno = 0;
    out_ << text;
    noteoutput();
  }

  void noteoutput() {
    if (writing() && !out_) writeerror_ = errno;
  }
};

// Where the jobs go: straight through one worker, or through N workers
// with a bounded number of jobs in flight and the records written in input
// order by a thread of their own (so that a finished geometry is written
// while the reading waits for the next line).
class pipeline {
 public:
  virtual ~pipeline() = default;
  // The most lines a job takes, and the most bytes of text.
  virtual std::size_t batch() const = 0;
  static constexpr std::size_t batchbytes = 256 * 1024;
  // Takes the job (j is left empty, to be filled again).
  virtual void submit(job& j) = 0;
  // Every job submitted is written when this returns.
  virtual void close() = 0;
  virtual bool writing() = 0;
};

class serialpipeline : public pipeline {
 public:
  serialpipeline(worker& w, writer& out) : worker_(w), out_(out) {}
  // Each line is answered before the next is read.
  std::size_t batch() const override { return 1; }
  void submit(job& j) override {
    worker_.process(j, record_);
    out_.emit(record_);
    j.clear();
  }
  void close() override {}
  bool writing() override { return out_.writing(); }

 private:
  worker& worker_;
  writer& out_;
  record record_;
};

class parallelpipeline : public pipeline {
 public:
  // Four jobs in flight a worker: enough that no worker waits for the
  // writing, few enough that memory stays a few hundred geometries' worth.
  static constexpr std::size_t inflightperworker = 4;

  // steps: the most steps a geometry runs, which bounds its lines.
  parallelpipeline(std::vector<std::unique_ptr<worker>>& workers, writer& out, long long steps)
      : out_(out), slots_(workers.size() * inflightperworker), batch_(linesajob(steps)) {
    for (auto& w : workers)
      threads_.emplace_back([this, &w] {
        work(*w);
        exact::releasethreadcaches();
      });
    writerthread_ = std::thread([this] { writeinorder(); });
  }
  ~parallelpipeline() override { close(); }

  std::size_t batch() const override { return batch_; }

  void submit(job& j) override {
    std::unique_lock<std::mutex> l(m_);
    if (submitted_ - written_ >= slots_.size()) {
      readerwaits_ = true;
      free_.wait(l, [&] { return submitted_ - written_ < slots_.size(); });
      readerwaits_ = false;
    }
    slot& s = slots_[submitted_ % slots_.size()];
    std::swap(s.j, j);
    j.clear();
    s.ready = false;
    ++submitted_;
    // Waking a thread is a system call: only one that sleeps.
    if (idle_ > 0) work_.notify_one();
  }

  void close() override {
    {
      std::lock_guard<std::mutex> l(m_);
      if (closed_) return;
      closed_ = true;
    }
    work_.notify_all();
    done_.notify_all();
    for (std::thread& t : threads_) t.join();
    writerthread_.join();
  }

  bool writing() override { return !stopped_.load(); }

 private:
  struct slot {
    job j;
    record r;
    bool ready = false;
  };
  writer& out_;
  std::vector<slot> slots_;
  std::size_t batch_;
  std::vector<std::thread> threads_;
  std::thread writerthread_;
  std::mutex m_;
  std::condition_variable work_, done_, free_;
  std::size_t submitted_ = 0, taken_ = 0, written_ = 0;
  int idle_ = 0;             // workers waiting for a job
  bool writerwaits_ = false;  // for the job at written_
  bool readerwaits_ = false;  // for a free slot
  bool closed_ = false;
  std::atomic<bool> stopped_{false};

  // Lines a job: the workers, the reading and the writing meet once a job,
  // not once a line (on 1,000,000 small geometries, a line a job spends
  // more time waking each other than stepping), and a job's lines stay a
  // few thousand steps' worth, so that memory stays bounded when each
  // geometry runs many steps.
  static std::size_t linesajob(long long steps) {
    constexpr long long stepsajob = 4096;
    constexpr long long mostlines = 256;
    return static_cast<std::size_t>(std::clamp(stepsajob / std::max(steps, 1LL), 1LL, mostlines));
  }

  void work(worker& w) {
    for (;;) {
      std::size_t k;
      {
        std::unique_lock<std::mutex> l(m_);
        if (taken_ == submitted_ && !closed_) {
          ++idle_;
          work_.wait(l, [&] { return taken_ < submitted_ || closed_; });
          --idle_;
        }
        if (taken_ == submitted_) return;
        k = taken_++;
      }
      slot& s = slots_[k % slots_.size()];
      w.process(s.j, s.r);
      bool wake;
      {
        std::lock_guard<std::mutex> l(m_);
        s.ready = true;
        wake = writerwaits_ && k == written_;
      }
      if (wake) done_.notify_one();
    }
  }

  void writeinorder() {
    for (;;) {
      std::size_t k;
      {
        std::unique_lock<std::mutex> l(m_);
        const auto going = [&] {
          return (written_ < submitted_ && slots_[written_ % slots_.size()].ready) ||
                 (closed_ && written_ == submitted_);
        };
        if (!going()) {
          writerwaits_ = true;
          done_.wait(l, going);
          writerwaits_ = false;
        }
        if (written_ == submitted_) return;
        k = written_;
      }
      out_.emit(slots_[k % slots_.size()].r);
      if (!out_.writing()) stopped_ = true;
      bool wake;
      {
        std::lock_guard<std::mutex> l(m_);
        ++written_;
        wake = readerwaits_;
      }
      if (wake) free_.notify_one();
    }
  }
};


// A line added to the job; the job goes to the pipeline when it is full.
void added(pipeline& p, job& j, std::size_t bytes) {
  j.bytes += bytes;
  if (j.count >= p.batch() || j.bytes >= pipeline::batchbytes) p.submit(j);
}

// Hands every line of one input to the pipeline; returns the lines read.
// The rest of a line the line reader stopped in: the start it holds, then
// the stream's bytes up to and including the line's '\n', then the end.
class restofline : public std::streambuf {
 public:
  restofline(std::string start, std::streambuf* rest) : start_(std::move(start)), rest_(rest) {}

 protected:
  int_type underflow() override {
    if (!served_) {
      served_ = true;
      if (!start_.empty()) {
        setg(start_.data(), start_.data(), start_.data() + start_.size());
        return traits_type::to_int_type(*gptr());
      }
    }
    std::size_t n = 0;
    while (!done_ && rest_ && n < sizeof buffer_) {
      const int_type c = rest_->sbumpc();
      if (traits_type::eq_int_type(c, traits_type::eof())) {
        done_ = true;
        break;
      }
      buffer_[n++] = traits_type::to_char_type(c);
      if (buffer_[n - 1] == '\n') done_ = true;
    }
    if (n == 0) return traits_type::eof();
    setg(buffer_, buffer_, buffer_ + n);
    return traits_type::to_int_type(*gptr());
  }

 private:
  std::string start_;
  std::streambuf* rest_;
  bool served_ = false;
  bool done_ = false;
  char buffer_[64 * 1024];
};

// A line longer than what a worker takes as text: read on from in by the
// streaming reader, which holds its points and never the whole line. l
// becomes its geometry or its refusal; false for a blank or comment line.
bool longline(inputline& l, std::string start, std::istream& in, long long most) {
  std::optional<long long> srid;
  // EWKT: the SRID read, its text blanked so that columns stay.
  const readers::ewktprefix u = readers::sridof(start);
  std::string refused;
  int column = 0;
  if (!u.ok) {
    refused = u.reason;
    column = static_cast<int>(u.at) + 1;
  } else if (u.srid) {
    srid = u.srid;
    for (std::size_t b = u.from; b < u.to; ++b) start[b] = ' ';
  }
  restofline buf(std::move(start), in.rdbuf());
  std::istream s(&buf);
  cases::wktlinereader reader(s, cases::pointlimit{most, false});
  cases::wktline g;
  const bool any = refused.empty() && reader.next(g);
  // The line's end is read whatever the reader made of it.
  while (s.get() != std::char_traits<char>::eof()) {
  }
  if (refused.empty() && reader.failed()) {
    refused = "cannot read the line: " + reason(reader.error());
    column = 1;
  }
  if (!refused.empty()) {
    l.prepared = true;
    l.column = column;
    l.why = refused;
    return true;
  }
  if (!any) return false;
  if (!g.result.ok) {
    l.prepared = true;
    l.column = g.result.column;
    l.why = g.result.reason;
    return true;
  }
  l.geometry = true;
  l.points = std::move(g.result.points);
  l.srid = srid;
  l.note = std::move(g.result.note);
  l.note.line = static_cast<int>(l.at.line);
  return true;
}

long long readinput(pipeline& p, std::istream& in, const place& file, job& j, long long most) {
  // A line of up to 1 MiB goes to a worker as text; a longer one is read
  // on here, without being held whole.
  linereader lines(in, maxlinebytes, true);
  directive pending;
  bool directed = false;
  for (;;) {
    if (!p.writing()) return lines.number();
    // Before a read that may wait (a pipe, a terminal), the lines so far go
    // to the workers, so that each is answered as it comes.
    if (j.count > 0 && !lines.ready()) p.submit(j);
    const linereader::status got = lines.next();
    if (got == linereader::end) return lines.number();
    inputline& l = j.add();
    l.at = file;
    l.at.line = lines.number();
    if (got == linereader::failed) {
      l.at.line = 0;
      l.prepared = true;
      l.column = 0;
      l.why = "cannot read " + file.name + ": " + reason(lines.error());
      added(p, j, 0);
      return lines.number();
    }
    if (got == linereader::toolong) {
      std::string start;
      lines.taketext(start);
      if (!longline(l, std::move(start), in, most)) {
        --j.count;  // blank or a comment
        continue;
      }
      if (directed && !l.prepared) {
        l.directed = true;
        l.d = pending;
      }
      directed = false;
      added(p, j, l.points.size() * sizeof(poly_unit::fpoint));
      continue;
    }
    lines.taketext(l.text);
    // "#! OPTIONS" sets the next geometry's way, steps and distance.
    const std::size_t first = l.text.find_first_not_of(" \t");
    if (first != std::string::npos && l.text.compare(first, 2, "#!") == 0) {
      int column = 0;
      const std::string why = readdirective(l.text, pending, column);
      if (why.empty()) {
        directed = true;
        --j.count;  // the line itself gives no entry
        continue;
      }
      directed = false;
      l.prepared = true;
      l.column = column;
      l.why = why;
      added(p, j, 0);
      continue;
    }
    if (directed && (first == std::string::npos ? false : l.text[first] != '#')) {
      l.directed = true;
      l.d = pending;
      directed = false;
    }
    added(p, j, l.text.size());
  }
}

// A geometry's place, its refusals and what else a reader knows, from
// a reader of another format than WKT lines (or of WKT with --rings).
long long readsource(pipeline& p, source& from, const place& file, job& j) {
  sourceitem item;
  long long lastline = 0;
  while (p.writing()) {
    if (!from.next(item)) break;
    lastline = std::max(lastline, item.line);
    inputline& l = j.add();
    l.at = file;
    l.at.line = item.line;
    l.at.label = item.place;
    l.column = static_cast<int>(item.column);
    if (!item.ok) {
      l.prepared = true;
      // The position of the fault, and the PLACE it belongs to when that
      // is not its line.
      if (item.line > 0) {
        l.at.label.clear();
        l.why = item.reason;
        if (item.byte >= 0) l.why += " (byte " + std::to_string(item.byte) + ")";
        if (item.place != file.name + ":" + std::to_string(item.line) && item.place != file.name)
          l.why += " (" + item.place + ")";
      } else {
        l.at.line = 0;
        l.why = item.reason;
      }
      added(p, j, 0);
      if (item.fatal) break;
      continue;
    }
    l.geometry = true;
    l.points = std::move(item.points);
    l.desc = std::move(item.desc);
    l.srid = item.srid;
    l.note = std::move(item.note);
    added(p, j, l.points.size() * sizeof(poly_unit::fpoint));
  }
  return lastline;
}

// The bytes a sniff took, then the rest of the stream, for the line
// reader: it sees the input whole, and waits only where the stream would.
class prefixedbuf : public std::streambuf {
 public:
  prefixedbuf(std::string first, std::streambuf* rest) : first_(std::move(first)), rest_(rest) {}

 protected:
  int_type underflow() override {
    if (!served_) {
      served_ = true;
      if (!first_.empty()) {
        setg(first_.data(), first_.data(), first_.data() + first_.size());
        return traits_type::to_int_type(*gptr());
      }
    }
    if (!rest_) return traits_type::eof();
    // What the stream holds already, or one byte waited for.
    std::streamsize n = rest_->in_avail();
    if (n <= 0) {
      const int_type c = rest_->sbumpc();
      if (traits_type::eq_int_type(c, traits_type::eof())) return c;
      buffer_[0] = traits_type::to_char_type(c);
      n = 1;
    } else {
      n = rest_->sgetn(buffer_, std::min<std::streamsize>(n, sizeof buffer_));
      if (n <= 0) return traits_type::eof();
    }
    setg(buffer_, buffer_, buffer_ + n);
    return traits_type::to_int_type(*gptr());
  }
  std::streamsize showmanyc() override { return rest_ ? rest_->in_avail() : -1; }

 private:
  std::string first_;
  std::streambuf* rest_;
  bool served_ = false;
  char buffer_[64 * 1024];
};

// One input: its format from --format or its first bytes, read as WKT
// lines or through the format's reader.
long long readfile(pipeline& p, std::istream& in, const place& file, job& j, const options& o) {
  std::string first = sniff(in);
  const inputformat f = o.format ? *o.format : detectformat(first);
  if (f == inputformat::wkt && !o.rings) {
    prefixedbuf buf(std::move(first), in.rdbuf());
    std::istream whole(&buf);
    return readinput(p, whole, file, j, o.maxpoints);
  }
  sourceoptions so;
  so.rings = o.rings;
  so.maxpoints = o.maxpoints;
  const std::unique_ptr<source> from = opensource(f, in, file.name, so, std::move(first));
  return readsource(p, *from, file, j);
}

// The SVG file and the report take each geometry's run from the writer,
// in input order.
class svgsink : public sink {
 public:
  std::string open(const std::string& path) { return file_.open(path); }
  void written(const pictures::geometryrun& r) override { file_.add(r); }
  std::string finish() override { return file_.close(); }

 private:
  pictures::svgfile file_;
};

class reportsink : public sink {
 public:
  std::string open(const std::string& path, const options& o) {
    pictures::reportfile::settings s;
    s.exact = o.exact;
    s.all = o.reportall;
    s.files = o.files;
    return file_.open(path, s);
  }
  void refused(const place& at, int column, const std::string& reason) override {
    file_.unreadable(at.file, at.name, at.line, column, reason);
  }
  void written(const pictures::geometryrun& r) override { file_.add(r); }
  std::string finish() override { return file_.close(); }
  void linesread(int file, long long lines) { file_.linesread(file, lines); }

 private:
  pictures::reportfile file_;
};

// --reduce-out: the reduced cases in input order, saved when the input is
// done, whole or not at all.
class reducesink : public sink {
 public:
  std::string open(const std::string& path) { return file_.open(path); }
  void written(const pictures::geometryrun& r) override { (void)r; }
  void reduced(const std::string& entry) override { file_.write(entry); }
  std::string finish() override { return file_.commit(); }

 private:
  cases::outfile file_;
};

}  // namespace

int run(const options& o, std::istream& in, std::ostream& out, std::ostream& err,
        const std::vector<observer*>& observers) {
  // A file that cannot be made is said at once; the text goes on.
  std::vector<std::string> failures;
  const auto opened = [&](const std::string& why) {
    if (why.empty()) return true;
    failures.push_back(why);
    return false;
  };
  // A path that names one of the inputs: saving there would replace the
  // input with a picture.
  const auto notinput = [&](const std::string& path) {
    const cases::savetarget t = cases::examinetarget(path, o.files);
    if (t.refused != cases::savetarget::input) return true;
    failures.push_back(t.why(path));
    return false;
  };
  svgsink svg;
  reportsink report;
  std::vector<sink*> sinks;
  if (!o.svg.empty() && notinput(o.svg) && opened(svg.open(o.svg))) sinks.push_back(&svg);
  if (!o.report.empty() && notinput(o.report) && opened(report.open(o.report, o))) sinks.push_back(&report);
  const bool pictured = !sinks.empty();
  reducesink reduced;
  if (!o.reduceout.empty() && notinput(o.reduceout) && opened(reduced.open(o.reduceout)))
    sinks.push_back(&reduced);

  writer w(o, out, err, sinks);
  for (const std::string& why : failures) {
    w.error(why);
    w.worst(statusbad);
  }
  // The caller's observers follow a geometry's steps on the one engine:
  // with them, one job.
  const int jobs = observers.empty() ? jobsof(o) : 1;
  std::vector<std::unique_ptr<worker>> workers;
  for (int k = 0; k < jobs; ++k)
    workers.push_back(std::make_unique<worker>(o, pictured, observers));
  std::unique_ptr<pipeline> p;
  if (jobs == 1)
    p = std::make_unique<serialpipeline>(*workers[0], w);
  else
    p = std::make_unique<parallelpipeline>(workers, w, o.untilrefused ? untillimit : o.steps);

  job j;
  std::vector<long long> linesread(o.files.size(), 0);
  for (std::size_t k = 0; k < o.files.size() && p->writing(); ++k) {
    place file;
    file.file = static_cast<int>(k) + 1;
    file.name = o.files[k];
    if (file.name == "-") {
      linesread[k] = readfile(*p, in, file, j, o);
      continue;
    }
    // A folder opens as a file would, and fails only when read: ask first.
    struct stat st {};
    errno = 0;
    if (::stat(file.name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) errno = EISDIR;
    std::ifstream f;
    if (errno == 0) f.open(file.name, std::ios::binary);
    if (errno != 0 || !f.is_open()) {
      inputline& l = j.add();
      l.at = file;
      l.prepared = true;
      l.column = 0;
      l.why = "cannot read " + file.name + ": " + reason(errno);
      added(*p, j, 0);
      continue;
    }
    linesread[k] = readfile(*p, f, file, j, o);
  }
  if (j.count > 0) p->submit(j);
  p->close();
  // The report names the lines read once the writing is done.
  for (std::size_t k = 0; k < linesread.size(); ++k)
    report.linesread(static_cast<int>(k) + 1, linesread[k]);
  return w.finish(observers);
}

}  // namespace stepper
