/*
 * Makes a uniquely named folder, reads and writes whole files, and deletes the tree at the end. An
 * empty path_ marks a folder that was not made, and the destructor then does nothing.
 */
#include "tests/support/tempfolder.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace testsupport {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void put(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

tempfolder::tempfolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/marendo-test-XXXXXX";
  // mkdtemp replaces the Xs in place, so pattern holds the real name afterwards.
  if (::mkdtemp(&pattern[0]))
    path_ = pattern;
  else
    ADD_FAILURE() << "cannot make a temporary folder from " << pattern;
}

tempfolder::~tempfolder() {
  if (path_.empty()) return;
  // A test may have taken the write permission away, of the folder or of
  // one inside it.
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  std::error_code walk;
  // The iterator opens a subfolder only on increment, after the body has restored its permissions.
  for (fs::recursive_directory_iterator it(path_, walk), end; !walk && it != end; it.increment(walk)) {
    std::error_code one;
    // is_directory and permissions follow links; without the symlink test a link could change a
    // folder outside this one.
    if (it->is_directory(one) && !it->is_symlink(one))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, one);
  }
  fs::remove_all(path_, ec);
}

std::string tempfolder::file(const std::string& name, const std::string& text) const {
  const std::string path = this->name(name);
  put(path, text);
  return path;
}

}  // namespace testsupport
