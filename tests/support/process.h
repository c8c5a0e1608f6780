// Running a program from a test: a built program or a tool, to its end with
// its standard streams captured, in the background until the test is done,
// or talked with through pipes, line by line.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

// PATH=/usr/bin:/bin and a sanitizer build's settings, nothing else: no
// DISPLAY, no WAYLAND_DISPLAY, no QT_QPA_PLATFORM, no locale.
std::vector<std::string> plainenvironment();
// The test's own environment, as it is now.
std::vector<std::string> currentenvironment();

struct runoptions {
  std::string input;       // standard input, from a file of these bytes
  std::string stdoutpath;  // when not empty, standard output is opened on this
                           // path (such as /dev/full) and out stays empty
  std::vector<std::string> env = plainenvironment();
  double timeout = 0;  // seconds; when it runs longer it is killed (SIGKILL). 0: no limit
};

struct runresult {
  int status = -1;  // the exit status, 128 + the signal that ended it, -1 when it did not start
  bool timedout = false;  // killed at the end of options.timeout (status 128 + 9)
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs argv (argv[0] a path, or a name looked up in the test's PATH) and
// waits for its end. Safe to call from several threads at once.
runresult run(const std::vector<std::string>& argv, const runoptions& options = runoptions());

// True when the program is found on the test's PATH.
bool found(const std::string& program);

// A program left running: started at once, with standard output and error
// on /dev/null; stopped (SIGTERM, then waited for) when the object goes.
// Descriptors of the test that are not close-on-exec stay open in it under
// their numbers.
class background {
 public:
  explicit background(const std::vector<std::string>& argv,
                      const std::vector<std::string>& env = currentenvironment());
  ~background();
  background(const background&) = delete;
  background& operator=(const background&) = delete;

  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

// A program whose standard input, output and error are pipes held here:
// what is sent reaches it at once, and what it writes is read as it comes.
// When the object goes, its input is closed and a program still running is
// killed (SIGKILL) and waited for.
class conversation {
 public:
  enum stream { output, error };

  explicit conversation(const std::vector<std::string>& argv,
                        const std::vector<std::string>& env = plainenvironment());
  ~conversation();
  conversation(const conversation&) = delete;
  conversation& operator=(const conversation&) = delete;

  bool started() const { return pid_ > 0; }
  // Writes all of text to its standard input; false when it cannot (the
  // program has closed its end or ended, or the input is closed).
  bool send(const std::string& text);
  // Closes its standard input: it reads the end of its input.
  void closeinput();
  // Reads from one stream until all read from it so far ends with want, the
  // stream ends, or timeout seconds have passed; returns all read from it so far.
  const std::string& readuntil(stream which, const std::string& want, double timeout = 30);
  // Closes its input and waits for its end: the exit status, 128 + the
  // signal that ended it, -1 when it did not start (as runresult::status);
  // again, the same.
  int wait();

 private:
  pid_t pid_ = -1;
  bool waited_ = false;
  int in_ = -1;
  int from_[2] = {-1, -1};
  std::string got_[2];
  int status_ = -1;
};

}  // namespace testsupport
