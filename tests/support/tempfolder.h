// A private temporary folder for a test, removed with all it holds, and
// whole-file reads and writes.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

// The bytes of a file ("" when it cannot be read), and a file replaced by text.
std::string slurp(const std::string& path);
void put(const std::string& path, const std::string& text);

// A fresh folder under $TMPDIR (else /tmp), made when the object is and
// removed with everything in it when the object goes, also after a test took
// the write permission away. When none can be made, the test fails and
// path() is empty.
class tempfolder {
 public:
  tempfolder();
  ~tempfolder();
  tempfolder(const tempfolder&) = delete;
  tempfolder& operator=(const tempfolder&) = delete;

  const std::string& path() const { return path_; }
  // The path of name in the folder; nothing is made.
  std::string name(const std::string& name) const { return path_ + "/" + name; }
  // A file in the folder with the given contents; returns its path.
  std::string file(const std::string& name, const std::string& text) const;

 private:
  std::string path_;
};

// A GoogleTest fixture with a folder of its own: dir, and file() in it.
class TempFolderTest : public ::testing::Test {
 protected:
  tempfolder folder;
  const std::string dir = folder.path();

  void SetUp() override { ASSERT_FALSE(dir.empty()) << "no temporary folder could be made"; }
  std::string file(const std::string& name, const std::string& text) { return folder.file(name, text); }
};

}  // namespace testsupport
