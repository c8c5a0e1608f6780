// The test helpers themselves: what a run returns, and that a folder goes
// away whole.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/support/process.h"
#include "tests/support/tempfolder.h"

namespace {

using testsupport::run;
using testsupport::runoptions;

TEST(test_run, streams_status_and_environment) {
  runoptions o;
  o.input = "abc\n";
  const testsupport::runresult cat = run({"sh", "-c", "cat; echo err >&2; exit 3"}, o);
  EXPECT_EQ(cat.status, 3);
  EXPECT_EQ(cat.out, "abc\n");
  EXPECT_EQ(cat.err, "err\n");

  // A signal shows as 128 + its number; a program that is not there did not start.
  EXPECT_EQ(run({"sh", "-c", "kill -TERM $$"}).status, 128 + 15);
  EXPECT_EQ(run({"/nonexistent/program"}).status, -1);

  // The plain environment holds no display and no locale.
  const std::string env = run({"env"}).out;
  EXPECT_NE(env.find("PATH=/usr/bin:/bin\n"), std::string::npos) << env;
  EXPECT_EQ(env.find("DISPLAY="), std::string::npos) << env;
  EXPECT_EQ(env.find("LANG="), std::string::npos) << env;
}

TEST(test_run, standard_output_to_a_path) {
  const testsupport::tempfolder dir;
  runoptions o;
  o.stdoutpath = dir.name("out");
  const testsupport::runresult r = run({"sh", "-c", "echo hello"}, o);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(testsupport::slurp(dir.name("out")), "hello\n");
}

TEST(test_run, a_time_limit_ends_what_runs_on_and_spares_what_ends) {
  runoptions o;
  o.timeout = 0.3;
  const auto start = std::chrono::steady_clock::now();
  // The output written before the kill is kept.
  const testsupport::runresult slow = run({"sh", "-c", "echo before; exec sleep 60"}, o);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_TRUE(slow.timedout);
  EXPECT_EQ(slow.status, 128 + 9);
  EXPECT_EQ(slow.out, "before\n");

  o.timeout = 30;
  const testsupport::runresult quick = run({"sh", "-c", "echo done; exit 4"}, o);
  EXPECT_FALSE(quick.timedout);
  EXPECT_EQ(quick.status, 4);
  EXPECT_EQ(quick.out, "done\n");
}

TEST(test_run, programs_found_on_the_path) {
  EXPECT_TRUE(testsupport::found("sh"));
  EXPECT_FALSE(testsupport::found("marendo-no-such-program"));
  // The name is a word, not a command line.
  EXPECT_FALSE(testsupport::found("sh; true"));
}

TEST(test_conversation, each_answer_is_read_as_it_comes_and_the_end_with_its_status) {
  testsupport::conversation c(
      {"sh", "-c", "while read l; do echo \"got $l\"; echo \"err $l\" >&2; done; exit 5"});
  ASSERT_TRUE(c.started());
  using testsupport::conversation;
  EXPECT_TRUE(c.send("a\n"));
  EXPECT_EQ(c.readuntil(conversation::output, "got a\n"), "got a\n");
  EXPECT_EQ(c.readuntil(conversation::error, "\n"), "err a\n");
  EXPECT_TRUE(c.send("b"));
  EXPECT_TRUE(c.send("c\n"));
  EXPECT_EQ(c.readuntil(conversation::output, "got bc\n"), "got a\ngot bc\n");
  // Closing the input ends the loop; reading to the stream's end does not
  // wait out the time limit.
  c.closeinput();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(c.readuntil(conversation::output, "never", 120), "got a\ngot bc\n");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
  EXPECT_EQ(c.readuntil(conversation::error, "never"), "err a\nerr bc\n");
  EXPECT_EQ(c.wait(), 5);
  EXPECT_EQ(c.wait(), 5);
  EXPECT_FALSE(c.send("d\n")) << "the input is closed";
}

TEST(test_conversation, a_program_gone_or_never_started_refuses_what_is_sent) {
  using testsupport::conversation;
  {
    // Its input has no reader: the write fails, the test goes on.
    conversation gone({"sh", "-c", "exec 0<&-; echo bye"});
    ASSERT_TRUE(gone.started());
    EXPECT_EQ(gone.readuntil(conversation::output, "never"), "bye\n");
    EXPECT_FALSE(gone.send(std::string(1 << 20, 'x')));
    EXPECT_EQ(gone.wait(), 0);
  }
  {
    conversation none({"/nonexistent/program"});
    EXPECT_FALSE(none.started());
    EXPECT_FALSE(none.send("x\n"));
    EXPECT_EQ(none.readuntil(conversation::output, "x"), "");
    EXPECT_EQ(none.wait(), -1);
  }
  {
    // The time limit: what came before it is returned; the program still
    // running is killed when the object goes.
    conversation slow({"sh", "-c", "echo before; exec sleep 60"});
    EXPECT_EQ(slow.readuntil(conversation::output, "after", 0.3), "before\n");
  }
}

TEST(test_folder, removed_whole_even_without_write_permission) {
  std::string path;
  {
    const testsupport::tempfolder dir;
    path = dir.path();
    ASSERT_FALSE(path.empty());
    std::filesystem::create_directory(dir.name("sub"));
    dir.file("sub/a", "x");
    ASSERT_EQ(testsupport::slurp(dir.file("b", "yz")), "yz");
    ::chmod(dir.name("sub").c_str(), 0500);
    ::chmod(path.c_str(), 0500);
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
