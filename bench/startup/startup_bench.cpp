// startup_bench: how long the program takes from process start until its
// drawing area is first painted, how much of that is the clock's
// calibration (a fixed busy wait of at least half a second), and how much
// memory the process holds once the window is shown.
//
// The parent starts itself RUNS times as a child (fork + exec, so every
// child pays for loading the program and its libraries). Each child repeats
// the program's start-up order (calibration, application object,
// Initialize, CreateForm, Run) and leaves the message loop right after the
// drawing area's first paint. The parent prints the medians.
//
// Needs a display; without one it runs on Qt's offscreen platform and says so.
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "clock/clock_unit.h"
#include "platform/display.h"
#include "platform/forms.h"
#include "window/Unit1.h"

namespace {

constexpr int runs = 9;

long long nowns() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// A field of /proc/self/status in kB (VmRSS, VmHWM).
long statuskb(const char* field) {
  std::ifstream f("/proc/self/status");
  std::string line;
  const std::size_t n = std::strlen(field);
  while (std::getline(f, line))
    if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
      return std::strtol(line.c_str() + n + 1, nullptr, 10);
  return -1;
}

// One start-up, as app/main.cpp does it; prints its figures on one line.
int child(char* self) {
  const long long t0 = nowns();
  clock_unit::initialization();
  const long long t1 = nowns();
  static int qtargc = 1;
  static char* qtargv[] = {self, nullptr};
  forms::TApplication application(qtargc, qtargv);
  forms::Application->Initialize();
  forms::Application->CreateForm(Form1);
  // The measuring point: the first paint of the drawing area. The program's
  // own handler runs first, then the loop is left.
  long long painted = 0;
  const forms::TNotifyEvent paint = Form1->PaintBox1->OnPaint;
  Form1->PaintBox1->OnPaint = [&](forms::TObject* sender) {
    paint(sender);
    if (painted == 0) {
      painted = nowns();
      QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
    }
  };
  forms::Application->Run();
  std::printf("%lld %lld %lld %ld %ld\n", t0, t1, painted, statuskb("VmRSS"), statuskb("VmHWM"));
  return painted == 0 ? 1 : 0;
}

long long median(std::vector<long long> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--child") == 0) return child(argv[0]);

  std::string why;
  if (!forms::DisplayReachable(why)) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::printf("no display: measuring on Qt's offscreen platform\n");
  }
  std::vector<long long> total, calibration, rest, mainuntilpaint;
  std::vector<long long> rss, hwm;
  for (int i = 0; i < runs; ++i) {
    int pipefd[2];
    if (pipe(pipefd) != 0) return 1;
    const long long spawned = nowns();
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(pipefd[1], STDOUT_FILENO);
      close(pipefd[0]);
      close(pipefd[1]);
      char flag[] = "--child";
      char* args[] = {argv[0], flag, nullptr};
      execv("/proc/self/exe", args);
      _exit(127);
    }
    close(pipefd[1]);
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = read(pipefd[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    close(pipefd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    long long t0 = 0, t1 = 0, painted = 0;
    long kb = 0, peak = 0;
    // The child's figures are its last line (Qt may print before it).
    const std::size_t last = out.find_last_of('\n', out.size() >= 2 ? out.size() - 2 : 0);
    const std::string line = last == std::string::npos ? out : out.substr(last + 1);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(line.c_str(), "%lld %lld %lld %ld %ld", &t0, &t1, &painted, &kb, &peak) != 5) {
      std::fprintf(stderr, "run %d failed:\n%s\n", i + 1, out.c_str());
      return 1;
    }
    total.push_back(painted - spawned);
    calibration.push_back(t1 - t0);
    rest.push_back((painted - spawned) - (t1 - t0));
    mainuntilpaint.push_back(painted - t0);
    rss.push_back(kb);
    hwm.push_back(peak);
  }
  const double ms = 1e6;
  std::printf("startup over %d runs (medians)\n", runs);
  std::printf("  process start to first paint of the drawing area: %8.1f ms\n", median(total) / ms);
  std::printf("  of which the clock's calibration:                  %8.1f ms\n", median(calibration) / ms);
  std::printf("  start-up beyond the calibration:                   %8.1f ms  (goal: under 150 ms)\n",
              median(rest) / ms);
  std::printf("  before main (exec, loading):                       %8.1f ms\n",
              (median(total) - median(mainuntilpaint)) / ms);
  std::printf("  resident memory once shown:                        %8.1f MB  (goal: under 60 MB)\n",
              median(rss) / 1024.0);
  std::printf("  peak resident memory:                              %8.1f MB\n", median(hwm) / 1024.0);
  return 0;
}
