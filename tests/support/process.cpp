#include "tests/support/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "tests/support/tempfolder.h"

extern char** environ;

namespace testsupport {

namespace {

// argv and envp as posix_spawn takes them; the strings stay with the caller.
std::vector<char*> pointers(const std::vector<std::string>& words) {
  std::vector<char*> out;
  for (const std::string& w : words) out.push_back(const_cast<char*>(w.c_str()));
  out.push_back(nullptr);
  return out;
}

int statusof(int wstatus) { return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus); }

// posix_spawnp; the child's id, -1 when it did not start.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const posix_spawn_file_actions_t* actions) {
  if (argv.empty()) return -1;
  const std::vector<char*> args = pointers(argv);
  const std::vector<char*> envp = pointers(env);
  pid_t pid = -1;
  if (::posix_spawnp(&pid, args[0], actions, nullptr, args.data(), envp.data()) != 0) return -1;
  return pid;
}

int waitfor(pid_t pid) {
  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0)
    if (errno != EINTR) return -1;
  return statusof(wstatus);
}

// Waits until the end or the time is up; false when it is up (the child runs on).
// Polled: a child's end cannot be waited for with a limit, short of a signal
// handler, and a test may run several at once.
bool waitfor(pid_t pid, std::chrono::steady_clock::time_point until, int& status) {
  for (;;) {
    int wstatus = 0;
    const pid_t done = ::waitpid(pid, &wstatus, WNOHANG);
    if (done == pid) {
      status = statusof(wstatus);
      return true;
    }
    if (done < 0 && errno != EINTR) {
      status = -1;
      return true;
    }
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

std::vector<std::string> plainenvironment() {
  std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
  for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
    if (const char* v = std::getenv(name)) env.push_back(std::string(name) + "=" + v);
  return env;
}

std::vector<std::string> currentenvironment() {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  return env;
}

// The streams go through files in a folder of the run's own: no pipe can
// fill up while the child waits for its reader.
runresult run(const std::vector<std::string>& argv, const runoptions& options) {
  runresult r;
  const tempfolder folder;
  if (folder.path().empty()) return r;
  const std::string in = folder.file("stdin", options.input);
  const std::string out = options.stdoutpath.empty() ? folder.name("stdout") : options.stdoutpath;
  const std::string err = folder.name("stderr");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const pid_t pid = spawn(argv, options.env, &actions);
  posix_spawn_file_actions_destroy(&actions);
  if (pid < 0) return r;
  if (options.timeout > 0) {
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(options.timeout));
    if (!waitfor(pid, until, r.status)) {
      r.timedout = true;
      ::kill(pid, SIGKILL);
      r.status = waitfor(pid);
    }
  } else {
    r.status = waitfor(pid);
  }
  if (options.stdoutpath.empty()) r.out = slurp(out);
  r.err = slurp(err);
  return r;
}

bool found(const std::string& program) {
  runoptions o;
  o.env = currentenvironment();
  return run({"sh", "-c", "command -v \"$0\"", program}, o).status == 0;
}

background::background(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_ = spawn(argv, env, &actions);
  posix_spawn_file_actions_destroy(&actions);
}

background::~background() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  waitfor(pid_);
}

}  // namespace testsupport
