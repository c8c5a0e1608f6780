// marendo-step as a user runs it: input through a pipe into the real
// program, its output through a pipe read and counted (or into a regular
// file). Prints the median wall time of several runs, from the start of
// the process to its exit (the clock's half-second calibration included),
// and the largest resident size the kernel saw; last, what --exact adds to
// each step of the 39-gon (measured here: 0.066 ms a step, 1000 steps).
//
// The program is started through this harness itself run as a small
// go-between (--measure), which forks it and reads its resource use: a
// process started straight from here would inherit in its high-water mark
// the pages of the harness that it shared until exec (the inputs, tens of MB).
//
//   stepper_bench [RUNS [jobs | report | memory]]  (default 5 runs, every part)
//
// jobs: 1,000,000 geometries with every core (--jobs 0) against one job,
// the speed-up and the largest resident size of each; report: the size of
// the report of 100,000 geometries, a tenth of them refused; memory: the
// bytes a corner one ring of 10^6 corners takes over the idle size.
//
// The inputs are made here: random convex polygons of 3 to 16 corners
// around points of a 100 x 100 field, radius 1 to 10, one per line, with a
// fixed seed, so every run steps the same text.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

std::string self;  // this program, for the go-between

// The go-between: runs argv[0..] with this process's standard streams and
// writes its largest resident size in kB to descriptor 3; exits as it did.
int measure(char** argv) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(3);
    ::execv(argv[0], argv);
    ::_exit(127);
  }
  int ws = 0;
  rusage ru{};
  ::wait4(pid, &ws, 0, &ru);
  const std::string text = std::to_string(ru.ru_maxrss) + "\n";
  if (::write(3, text.data(), text.size()) < 0) return 126;
  return WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
}

// n geometries of 3 to 16 corners, each on its own line; with refusedevery
// k > 0, every k-th has two corners swapped, so that its edges cross (or,
// for a triangle, it turns the other way round and still steps).
std::string corpus(long n, unsigned seed, long refusedevery = 0) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> corners(3, 16);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::string text;
  char buf[64];
  for (long g = 0; g < n; ++g) {
    const int k = corners(rng);
    const double cx = 100 * unit(rng), cy = 100 * unit(rng), r = 1 + 9 * unit(rng);
    // Corners at increasing angles, each sector at most a quarter turn
    // apart from the next, so the polygon stays convex and counterclockwise.
    std::vector<double> a(static_cast<std::size_t>(k));
    const double base = 2 * M_PI * unit(rng);
    for (int i = 0; i < k; ++i) a[static_cast<std::size_t>(i)] = base + 2 * M_PI * (i + 0.1 + 0.8 * unit(rng)) / k;
    if (refusedevery > 0 && g % refusedevery == 0 && k >= 4) std::swap(a[1], a[2]);
    text += "POLYGON ((";
    for (int i = 0; i <= k; ++i) {
      const double t = a[static_cast<std::size_t>(i % k)];
      std::snprintf(buf, sizeof buf, "%s%.4f %.4f", i ? ", " : "", cx + r * std::cos(t),
                    cy + r * std::sin(t));
      text += buf;
    }
    text += "))\n";
  }
  return text;
}

struct outcome {
  double seconds = 0;
  long maxrsskb = 0;
  long long outbytes = 0;
  int status = -1;
};

// One run: input written into the program's standard input by a thread;
// the output read here from a pipe, or sent to outfile when given.
outcome runonce(const std::vector<std::string>& args, const std::string& input,
                const std::string& outfile) {
  int in[2], out[2] = {-1, -1}, rss[2];
  if (::pipe(in) != 0 || ::pipe(rss) != 0) std::abort();
  if (outfile.empty() && ::pipe(out) != 0) std::abort();
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  posix_spawn_file_actions_addclose(&fa, in[1]);
  if (outfile.empty()) {
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
  } else {
    posix_spawn_file_actions_addopen(&fa, 1, outfile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, rss[1], 3);
  posix_spawn_file_actions_addclose(&fa, rss[0]);
  std::vector<std::string> words = {self, "--measure", STEP_PROGRAM};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(&w[0]);
  argv.push_back(nullptr);

  outcome o;
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, self.c_str(), &fa, nullptr, argv.data(), environ) != 0) std::abort();
  posix_spawn_file_actions_destroy(&fa);
  ::close(in[0]);
  ::close(rss[1]);
  if (outfile.empty()) ::close(out[1]);
  std::thread feeder([&] {
    std::size_t done = 0;
    while (done < input.size()) {
      const ssize_t n = ::write(in[1], input.data() + done, std::min<std::size_t>(65536, input.size() - done));
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::close(in[1]);
  });
  if (outfile.empty()) {
    std::vector<char> buf(1 << 16);
    for (ssize_t n; (n = ::read(out[0], buf.data(), buf.size())) > 0;) o.outbytes += n;
    ::close(out[0]);
  }
  feeder.join();
  int ws = 0;
  ::waitpid(pid, &ws, 0);
  o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  char text[32] = {};
  if (::read(rss[0], text, sizeof text - 1) > 0) o.maxrsskb = std::atol(text);
  ::close(rss[0]);
  o.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
  return o;
}

// The regular convex 39-gon of radius 6, its corners rounded to singles,
// closed, as one line of WKT.
std::string gon39() {
  std::string text = "POLYGON ((";
  char buf[64];
  for (int k = 0; k <= 39; ++k) {
    const float x = static_cast<float>(6 * std::cos(2 * M_PI * (k % 39) / 39));
    const float y = static_cast<float>(6 * std::sin(2 * M_PI * (k % 39) / 39));
    std::snprintf(buf, sizeof buf, "%s%.9g %.9g", k ? ", " : "", static_cast<double>(x),
                  static_cast<double>(y));
    text += buf;
  }
  return text + "))\n";
}

// Prints the runs' figures; returns the median time in seconds.
double report(const char* name, const std::vector<std::string>& args, const std::string& input,
              const std::string& outfile, int runs) {
  std::vector<double> times;
  long rss = 0;
  outcome last;
  for (int r = 0; r < runs; ++r) {
    last = runonce(args, input, outfile);
    times.push_back(last.seconds);
    rss = std::max(rss, last.maxrsskb);
  }
  std::sort(times.begin(), times.end());
  std::printf("%-44s median %.3f s  (min %.3f, max %.3f; %d runs)  max RSS %.1f MB  exit %d\n",
              name, times[times.size() / 2], times.front(), times.back(), runs,
              static_cast<double>(rss) / 1024.0, last.status);
  std::fflush(stdout);
  return times[times.size() / 2];
}

}  // namespace

// Every core against one job on 1,000,000 geometries, pipe to pipe.
void jobs(int runs) {
  const std::string million = corpus(1000000, 2);
  std::printf("input: 1,000,000 geometries of 3 to 16 corners, %.1f MB; %u cores\n",
              static_cast<double>(million.size()) / 1e6, std::thread::hardware_concurrency());
  const double one = report("1,000,000 geometries, --jobs 1", {"--jobs", "1"}, million, "", runs);
  const double every = report("1,000,000 geometries, --jobs 0 (every core)", {"--jobs", "0"},
                              million, "", runs);
  std::printf("--jobs 0 is %.2f times as fast as --jobs 1 (goal: at least 6)\n", one / every);
}

// The report of 100,000 geometries of 3 to 16 corners, one step each, a
// tenth of them refused: its size against the 20 MB goal.
void reportsize(int runs) {
  const std::string input = corpus(100000, 3, 10);
  char tmpl[] = "/tmp/stepper_bench_report_XXXXXX";
  const int fd = ::mkstemp(tmpl);
  if (fd < 0) std::abort();
  ::close(fd);
  const std::string html = std::string(tmpl) + ".html";
  report("100,000 geometries, a tenth refused, --report", {"--report", html}, input, "", runs);
  struct stat st {};
  const long long bytes = ::stat(html.c_str(), &st) == 0 ? st.st_size : -1;
  std::printf("the report: %.2f MB (goal: at most 20 MB)\n", static_cast<double>(bytes) / 1e6);
  ::unlink(html.c_str());
  ::unlink(tmpl);
}

// One ring of n corners on one line: a country-like outline, a circle of
// radius 1000 whose radius wanders by a bounded random walk, corners with
// four decimals (about 20 bytes of text a corner).
std::string countryring(long n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> step(-1.0, 1.0);
  std::string text = "POLYGON ((";
  char buf[64];
  double wobble = 0, first[2] = {0, 0};
  for (long k = 0; k < n; ++k) {
    wobble = std::clamp(wobble + step(rng), -50.0, 50.0);
    const double t = 2 * M_PI * static_cast<double>(k) / static_cast<double>(n);
    const double r = 1000 + wobble;
    std::snprintf(buf, sizeof buf, "%s%.4f %.4f", k ? ", " : "", r * std::cos(t), r * std::sin(t));
    if (k == 0) {
      first[0] = r * std::cos(t);
      first[1] = r * std::sin(t);
    }
    text += buf;
  }
  std::snprintf(buf, sizeof buf, ", %.4f %.4f))\n", first[0], first[1]);
  return text + buf;
}

// The memory one large geometry takes: the largest resident size of one
// step of a ring of 10^6 corners (no --findings, --exact or pictures)
// over that of a run on one square, in bytes a corner.
void memory(int runs) {
  const long n = 1000000;
  const std::string ring = countryring(n, 4);
  std::printf("input: one ring of %ld corners, %.1f MB\n", n, static_cast<double>(ring.size()) / 1e6);
  long idle = 0, big = 0;
  for (int r = 0; r < runs; ++r) {
    idle = std::max(idle, runonce({}, "POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))\n", "").maxrsskb);
    big = std::max(big, runonce({}, ring, "").maxrsskb);
  }
  std::printf("max RSS: %.1f MB for one square, %.1f MB for the ring: %.1f bytes a corner "
              "(goal: at most 150)\n",
              static_cast<double>(idle) / 1024.0, static_cast<double>(big) / 1024.0,
              static_cast<double>(big - idle) * 1024.0 / static_cast<double>(n));
}

int main(int argc, char** argv) {
  if (argc > 2 && std::string(argv[1]) == "--measure") return measure(argv + 2);
  self = ::realpath("/proc/self/exe", nullptr);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  // A second word picks one part: jobs, report; without it, everything.
  const std::string part = argc > 2 ? argv[2] : "";
  if (part == "jobs") {
    jobs(runs);
    return 0;
  }
  if (part == "report") {
    reportsize(runs);
    return 0;
  }
  if (part == "memory") {
    memory(runs);
    return 0;
  }
  const std::string small = corpus(100000, 1);
  std::printf("input: 100,000 geometries of 3 to 16 corners, %.1f MB\n",
              static_cast<double>(small.size()) / 1e6);
  report("100,000 geometries, one step, pipe to pipe", {}, small, "", runs);
  char tmpl[] = "/tmp/stepper_bench_XXXXXX";
  const int fd = ::mkstemp(tmpl);
  if (fd < 0) std::abort();
  ::close(fd);
  report("100,000 geometries, one step, pipe to file", {}, small, tmpl, runs);
  report("the clock's calibration alone (--steps 0)", {"--steps", "0"}, "POINT (0 0)\n", "", runs);

  std::string big;
  while (big.size() < 50u * 1000 * 1000) big += small;
  std::printf("input: %.1f MB (the same geometries over again)\n",
              static_cast<double>(big.size()) / 1e6);
  report("50 MB, one step, pipe to pipe", {}, big, "", std::min(runs, 3));
  // One line of 50 MB: refused after the first 1 MiB, the rest dropped.
  const std::string oneline(50u * 1000 * 1000, '(');
  report("one 50 MB line, pipe to pipe", {}, oneline + "\n" + small.substr(0, small.find('\n') + 1), "",
         std::min(runs, 3));
  ::unlink(tmpl);

  // What --exact adds to a step of the 39-gon, the whole program measured.
  const std::string gon = gon39();
  const double plain = report("the 39-gon, 1000 expand steps", {"--expand", "--steps", "1000"}, gon,
                              "", runs);
  const double exact = report("the 39-gon, 1000 expand steps, --exact",
                              {"--expand", "--steps", "1000", "--exact"}, gon, "", runs);
  std::printf("--exact adds %.3f ms a step of the 39-gon\n", (exact - plain) / 1000 * 1e3);
  reportsize(std::min(runs, 3));
  memory(std::min(runs, 3));
  jobs(std::min(runs, 3));
  return 0;
}
