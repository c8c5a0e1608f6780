// Test helpers shared by the text and stepper tests: a private folder per
// test, removed afterwards, and whole-file reads and writes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace casestest {

inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void put(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

class TempFolderTest : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    std::string templ = (std::filesystem::temp_directory_path() / "cases-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(&templ[0]), nullptr);
    dir = templ;
  }
  void TearDown() override {
    // A test may have taken the write permission away.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
    std::filesystem::remove_all(dir);
  }
  // A file in the folder with the given contents; returns its path.
  std::string file(const std::string& name, const std::string& text) {
    const std::string path = dir + "/" + name;
    put(path, text);
    return path;
  }
};

}  // namespace casestest
