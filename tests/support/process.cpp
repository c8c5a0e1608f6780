#include "tests/support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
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

conversation::conversation(const std::vector<std::string>& argv,
                           const std::vector<std::string>& env) {
  // Close-on-exec everywhere: the program holds only its own ends, under 0,
  // 1 and 2, so that it sees the end of its input when ours is closed, and
  // no program started meanwhile by another thread holds any of them.
  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return;
  if (::pipe2(out, O_CLOEXEC) != 0) {
    for (int fd : in) ::close(fd);
    return;
  }
  if (::pipe2(err, O_CLOEXEC) != 0) {
    for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  pid_ = spawn(argv, env, &actions);
  posix_spawn_file_actions_destroy(&actions);
  for (int fd : {in[0], out[1], err[1]}) ::close(fd);
  in_ = in[1];
  from_[output] = out[0];
  from_[error] = err[0];
  if (pid_ < 0) {
    closeinput();
    for (int& fd : from_) {
      ::close(fd);
      fd = -1;
    }
  }
}

conversation::~conversation() {
  closeinput();
  if (pid_ > 0 && !waited_) {
    ::kill(pid_, SIGKILL);
    waitfor(pid_);
  }
  for (int fd : from_)
    if (fd >= 0) ::close(fd);
}

bool conversation::send(const std::string& text) {
  if (in_ < 0) return false;
  // A program that has gone raises SIGPIPE in the writer: held back here
  // and taken away, so that the test reads false instead of ending.
  sigset_t pipe, before;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, &before);
  std::size_t done = 0;
  bool broken = false;
  while (done < text.size()) {
    const ssize_t n = ::write(in_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      broken = errno == EPIPE;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (broken && !sigismember(&before, SIGPIPE)) {
    const timespec now{0, 0};
    sigtimedwait(&pipe, nullptr, &now);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return done == text.size();
}

void conversation::closeinput() {
  if (in_ >= 0) ::close(in_);
  in_ = -1;
}

const std::string& conversation::readuntil(stream which, const std::string& want, double timeout) {
  std::string& got = got_[which];
  int& fd = from_[which];
  const auto until = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(timeout));
  const auto ends = [&] {
    return got.size() >= want.size() &&
           got.compare(got.size() - want.size(), want.size(), want) == 0;
  };
  while (fd >= 0 && !ends()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buf[4096];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {  // the end of the stream: nothing more will come
      ::close(fd);
      fd = -1;
      break;
    }
    got.append(buf, static_cast<std::size_t>(n));
  }
  return got;
}

int conversation::wait() {
  closeinput();
  if (pid_ > 0 && !waited_) {
    status_ = waitfor(pid_);
    waited_ = true;
  }
  return status_;
}

}  // namespace testsupport
