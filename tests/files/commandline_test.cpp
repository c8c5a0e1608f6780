// The window program's command line: how it is read (a table), and the
// built program started with no display at all: --help and --version print
// and exit 0, bad usage exits 2, and only a window start looks for a display.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/process.h"
#include "window/commandline.h"

namespace {

using commandline::options;

struct Parse {
  const char* name;
  std::vector<const char*> args;  // after the program's name
  options::Action action;
  const char* file;
  const char* error;
};

TEST(command_line, reads_file_help_version_and_refuses_bad_usage) {
  const Parse cases[] = {
      {"nothing", {}, options::run, "", ""},
      {"a file", {"square.wkt"}, options::run, "square.wkt", ""},
      {"a file after --", {"--", "-odd.wkt"}, options::run, "-odd.wkt", ""},
      {"a lone dash is a file name", {"-"}, options::run, "-", ""},
      {"help", {"--help"}, options::help, "", ""},
      {"short help", {"-h"}, options::help, "", ""},
      {"help wins over a file and a bad option", {"a.wkt", "--bogus", "--help"}, options::help, "", ""},
      {"version", {"--version"}, options::version, "", ""},
      {"help wins over version", {"--version", "--help"}, options::help, "", ""},
      {"--help after -- is a file", {"--", "--help"}, options::run, "--help", ""},
      {"unknown option", {"--bogus"}, options::bad, "", "unknown option '--bogus'"},
      {"the first unknown option is named", {"-x", "--y"}, options::bad, "", "unknown option '-x'"},
      {"two files", {"a.wkt", "b.wkt"}, options::bad, "", "only one FILE may be given"},
      {"an empty file name", {""}, options::bad, "", "the FILE name is empty"},
      {"an unknown option with a value", {"--bogus=1"}, options::bad, "",
       "unknown option '--bogus'"},
      {"help takes no value", {"--help=yes"}, options::bad, "", "option '--help' takes no value"},
      {"version takes no value", {"--version=2"}, options::bad, "",
       "option '--version' takes no value"},
  };
  for (const Parse& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<const char*> argv = {"marendo"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.push_back(nullptr);
    const options o = commandline::readoptions(static_cast<int>(argv.size()) - 1, argv.data());
    EXPECT_EQ(o.action, c.action);
    EXPECT_EQ(o.file, c.file);
    EXPECT_EQ(o.error, c.error);
  }
}

using Outcome = testsupport::runresult;

// The built program with args and an environment without any display:
// PATH and the sanitizers' settings alone (no DISPLAY, no WAYLAND_DISPLAY,
// no QT_QPA_PLATFORM). Standard output goes to stdoutpath when given.
Outcome runprogram(const std::vector<std::string>& args, const char* stdoutpath = nullptr) {
  std::vector<std::string> argv = {MARENDO_PROGRAM};
  argv.insert(argv.end(), args.begin(), args.end());
  testsupport::runoptions o;
  if (stdoutpath) o.stdoutpath = stdoutpath;
  return testsupport::run(argv, o);
}

TEST(command_line, help_and_version_need_no_display) {
  const Outcome help = runprogram({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, commandline::usage());
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("Usage: marendo [FILE]\n", 0), 0u);

  const Outcome version = runprogram({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "marendo " MARENDO_TEST_VERSION "\n");
  EXPECT_EQ(version.err, "");
}

TEST(command_line, bad_usage_exits_2_without_a_display) {
  const Outcome bad = runprogram({"--bogus"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err, "marendo: unknown option '--bogus'\nTry 'marendo --help' for more information.\n");
  EXPECT_EQ(runprogram({"a.wkt", "b.wkt"}).status, 2);
}

TEST(command_line, a_window_start_without_a_display_says_so) {
  // The file is not looked at: the display check comes first and refuses.
  const Outcome run = runprogram({"/nonexistent/square.wkt"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("marendo: ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find("xvfb-run"), std::string::npos) << run.err;
}

TEST(command_line, help_that_cannot_be_written_fails) {
  // Standard output on a full device: the text is lost; a line and the status say so.
  const int full = ::open("/dev/full", O_WRONLY);
  if (full < 0) GTEST_SKIP() << "no /dev/full here";
  ::close(full);
  for (const char* what : {"--help", "--version"}) {
    SCOPED_TRACE(what);
    const Outcome o = runprogram({what}, "/dev/full");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "marendo: cannot write the output: No space left on device\n");
  }
}

}  // namespace
