// Whole-file reading with its size limit, and the atomic save with its
// failures: the old file must stay whole and no temporary file may remain.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cases/files.h"
#include "tests/support/tempfolder.h"

namespace {

namespace fs = std::filesystem;

using testsupport::put;
using testsupport::slurp;

// Reads, saves and examines real files, mostly in the fixture's folder, and compares error texts
// word for word. Saves are made to fail by targets that cannot be written, by a replaced write
// function, and by limits the kernel enforces. The umask, current folder, file size limit and
// signal handler belong to the whole process, so a test that changes one puts it back; TearDown
// resets the write function even when a test ends early. names lists the folder, which would show
// a leftover temporary file.
class wkt_files : public testsupport::TempFolderTest {
 protected:
  void TearDown() override {
    cases::setwritefunction(nullptr);
    TempFolderTest::TearDown();
  }
  // Sorted because directory_iterator gives no fixed order. Hidden files are listed too, so a
  // temporary file with a leading dot would show.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(wkt_files, reading_stops_one_byte_past_the_limit) {
  const std::string exact = dir + "/exact.wkt";
  // Exactly maxtextbytes must pass and one byte more must fail, so the pair pins the limit to the
  // byte. The messages spell it as 1 MB, so another limit needs other texts.
  put(exact, std::string(cases::maxtextbytes, ' '));
  const cases::textresult a = cases::readtextfile(exact);
  EXPECT_TRUE(a.ok) << a.error;
  EXPECT_EQ(a.text.size(), cases::maxtextbytes);

  const std::string over = dir + "/over.wkt";
  put(over, std::string(cases::maxtextbytes + 1, ' '));
  const cases::textresult b = cases::readtextfile(over);
  EXPECT_FALSE(b.ok);
  EXPECT_EQ(b.error, over + " is larger than 1 MB");
  EXPECT_TRUE(b.text.empty());

  // An endless source is refused too, so nothing ever reads it whole.
  const cases::textresult c = cases::readtextfile("/dev/zero");
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.error, "/dev/zero is larger than 1 MB");
  const int fd = ::open("/dev/zero", O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(cases::readtextfd(fd, "-").error, "- is larger than 1 MB");
  ::close(fd);
}

TEST_F(wkt_files, reading_failures_say_why) {
  struct Case {
    std::string path;
    std::string error;
  };
  const Case cases_[] = {
      {dir + "/missing.wkt", "cannot read " + dir + "/missing.wkt: No such file or directory"},
      {dir, "cannot read " + dir + ": Is a directory"},
  };
  for (const Case& c : cases_) {
    SCOPED_TRACE(c.path);
    const cases::textresult r = cases::readtextfile(c.path);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, c.error);
  }
}

TEST_F(wkt_files, save_creates_replaces_and_follows_links) {
  const std::string path = dir + "/polygon.wkt";
  ASSERT_EQ(cases::savetextfile(path, "POINT (1 2)\n"), "");
  EXPECT_EQ(slurp(path), "POINT (1 2)\n");
  // The umask can be read only by setting it, so it is set to 0 and put back at once. With a mask
  // of 022 the new file must have mode 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(0666 & ~mask));

  // A replaced file keeps its mode.
  fs::permissions(path, static_cast<fs::perms>(0640));
  ASSERT_EQ(cases::savetextfile(path, "LINESTRING EMPTY"), "");
  EXPECT_EQ(slurp(path), "LINESTRING EMPTY");
  EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(0640));

  // Through a link the file it names is replaced; the link stays a link.
  const std::string link = dir + "/link.wkt";
  fs::create_symlink("polygon.wkt", link);
  ASSERT_EQ(cases::savetextfile(link, "POINT (3 4)"), "");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(slurp(path), "POINT (3 4)");
  EXPECT_EQ(names(), (std::vector<std::string>{"link.wkt", "polygon.wkt"}));

  // A bare name lands in the current folder.
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  // EXPECT and not ASSERT: an ASSERT would return at once and leave the process in the test's
  // folder.
  EXPECT_EQ(cases::savetextfile("bare.wkt", "POINT (5 6)"), "");
  fs::current_path(here);
  EXPECT_EQ(slurp(dir + "/bare.wkt"), "POINT (5 6)");
}

// A disk that fills up after the first bytes.
long fulldisk(int fd, const void* data, std::size_t size) {
  // The state lasts across calls: the first call writes 4 bytes and the next fails. For the 26
  // bytes saved below that is a short write of 4, then ENOSPC for the remaining 22. The failing
  // call sets first back to true, so another save would start afresh; a text of 4 bytes or less
  // fails at once.
  static bool first = true;
  if (first && size > 4) {
    first = false;
    return ::write(fd, data, 4);
  }
  first = true;
  errno = ENOSPC;
  return -1;
}

TEST_F(wkt_files, failed_saves_keep_the_old_file_and_leave_nothing) {
  const std::string path = dir + "/polygon.wkt";
  const std::string old = "POLYGON ((0 0, 1 0, 1 1, 0 0))\n";
  put(path, old);
  const std::string afile = dir + "/afile";
  put(afile, "x");
  fs::create_directory(dir + "/sub");
  // Opening a pipe for writing waits for a reader, so a save that opened its target before looking
  // at it could hang here.
  ASSERT_EQ(::mkfifo((dir + "/pipe").c_str(), 0600), 0);

  struct Case {
    const char* name;
    std::string path;
    std::string error;
  };
  const Case cases_[] = {
      {"folder missing", dir + "/nowhere/p.wkt",
       "cannot write " + dir + "/nowhere/p.wkt: No such file or directory"},
      {"folder is a file", afile + "/p.wkt", "cannot write " + afile + "/p.wkt: Not a directory"},
      {"target is a folder", dir + "/sub", "cannot write " + dir + "/sub: Is a directory"},
      {"empty name", "", "cannot write : No such file or directory"},
      {"target is a pipe", dir + "/pipe", "cannot write " + dir + "/pipe: not a regular file"},
      {"target is a device", "/dev/null", "cannot write /dev/null: not a regular file"},
  };
  for (const Case& c : cases_) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cases::savetextfile(c.path, "POINT (1 2)"), c.error);
  }

  // The disk fills up part way: the reason, the old file whole, no temporary.
  cases::setwritefunction(fulldisk);
  EXPECT_EQ(cases::savetextfile(path, "LINESTRING (0 0, 1 0, 2 0)"),
            "cannot write " + path + ": No space left on device");
  cases::setwritefunction(nullptr);
  EXPECT_EQ(slurp(path), old);

  // A real refusal of the kernel: a file size limit below the text's size.
  struct rlimit before;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  struct rlimit small = before;
  // Only the soft limit is lowered, since a process without privileges may raise that again up to
  // the hard one. 8 bytes is less than the 26 of the text.
  small.rlim_cur = 8;
  // The default action of SIGXFSZ ends the process; ignored, it lets write fail with EFBIG, whose
  // text is File too large.
  void (*oldhandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and compared after the limit is lifted, so that a failure message does not
  // run into the limit itself.
  const std::string why = cases::savetextfile(path, "LINESTRING (0 0, 1 0, 2 0)");
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, oldhandler);
  EXPECT_EQ(why, "cannot write " + path + ": File too large");
  EXPECT_EQ(slurp(path), old);

  // Without write permission on the folder (root may write anyway).
  if (::geteuid() != 0) {
    // The file itself stays writable; the save is refused because replacing it takes a new entry
    // in the folder. Reading and searching stay allowed so that the path can still be followed.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(cases::savetextfile(path, "POINT (1 2)"),
              "cannot write " + path + ": Permission denied");
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_EQ(slurp(path), old);
  }
  EXPECT_EQ(names(), (std::vector<std::string>{"afile", "pipe", "polygon.wkt", "sub"}));
}

// The one rule for a save's target, as the window's save and export ask it
// before they write: what is there, and why it is refused.
TEST_F(wkt_files, a_save_target_is_examined_by_one_rule) {
  const std::string file = dir + "/polygon.wkt";
  put(file, "POINT (1 2)\n");
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_directory(dir + "/sub");
  ASSERT_EQ(::mkfifo((dir + "/pipe").c_str(), 0600), 0);
  fs::create_symlink(file, dir + "/link.wkt");
  fs::create_symlink(dir + "/sub", dir + "/linktosub");
  // The link's target does not exist, and the row below expects the link's own path as the file to
  // replace, not the missing one it names.
  fs::create_symlink(dir + "/gone.wkt", dir + "/dangling.wkt");
  using T = cases::savetarget;
  struct Case {
    const char* name;
    std::string path;
    std::string file;  // what a save would replace
    bool exists;
    T::refusal refused;
    std::string why;
  };
  const Case cases_[] = {
      {"a new file", dir + "/new.wkt", dir + "/new.wkt", false, T::none, ""},
      {"a file there", file, file, true, T::none, ""},
      {"a link to a file: the file", dir + "/link.wkt", file, true, T::none, ""},
      {"a dangling link", dir + "/dangling.wkt", dir + "/dangling.wkt", false, T::none, ""},
      {"no name", "", "", false, T::noname, "cannot write : No such file or directory"},
      {"a folder", dir + "/sub", dir + "/sub", true, T::folder,
       "cannot write " + dir + "/sub: Is a directory"},
      {"a link to a folder", dir + "/linktosub", dir + "/sub", true, T::folder,
       "cannot write " + dir + "/linktosub: Is a directory"},
      {"a pipe", dir + "/pipe", dir + "/pipe", true, T::notregular,
       "cannot write " + dir + "/pipe: not a regular file"},
      {"a device", "/dev/null", "/dev/null", true, T::notregular,
       "cannot write /dev/null: not a regular file"},
  };
  for (const Case& c : cases_) {
    SCOPED_TRACE(c.name);
    const T t = cases::examinetarget(c.path);
    EXPECT_EQ(t.file, c.file);
    EXPECT_EQ(t.exists, c.exists);
    EXPECT_EQ(t.refused, c.refused);
    EXPECT_EQ(t.why(c.path), c.why);
    // The save refuses exactly what the rule refuses, with its reason.
    if (c.refused != T::none) {
      // Only refused rows are saved: a save to an allowed one would change files that later rows
      // and the last check rely on.
      EXPECT_EQ(cases::savetextfile(c.path, "POINT (3 4)"), c.why);
    }
  }
  // Only the permission bits are expected, without the file type bits that stat puts in the same
  // number.
  EXPECT_EQ(cases::examinetarget(file).mode, 0640u);
  EXPECT_EQ(slurp(file), "POINT (1 2)\n") << "examining writes nothing";

  // The files being read are never a save's target, by any name.
  const std::string other = dir + "/other.wkt";
  put(other, "POINT (5 6)\n");
  struct Kept {
    const char* name;
    std::string path;
    std::vector<std::string> keep;
    T::refusal refused;
  };
  // Files are matched by what they are once links and spellings are resolved, not by the text of
  // the path. The name - stands for standard input and matches none of the files here. In the last
  // row the pipe would also be refused as not regular, but being an input comes first.
  const Kept kept[] = {
      {"an input", file, {"-", other, file}, T::input},
      {"an input through a link", dir + "/link.wkt", {file}, T::input},
      {"a link given as the input", file, {dir + "/link.wkt"}, T::input},
      {"an input by another spelling", dir + "/./polygon.wkt", {file}, T::input},
      {"not an input", other, {"-", file}, T::none},
      {"standard input only", file, {"-"}, T::none},
      {"a new file", dir + "/new.wkt", {file}, T::none},
      {"a pipe that is read", dir + "/pipe", {dir + "/pipe"}, T::input},
  };
  for (const Kept& k : kept) {
    SCOPED_TRACE(k.name);
    const T t = cases::examinetarget(k.path, k.keep);
    EXPECT_EQ(t.refused, k.refused);
    if (k.refused == T::input) {
      EXPECT_EQ(t.why(k.path), "cannot write " + k.path + ": it is one of the input files");
    }
  }
}

}  // namespace
