/*
 * Takes paths apart and builds them purely as text, so the files named need not exist.
 */
#include "cases/paths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace cases {

namespace fs = std::filesystem;

std::string filename(const std::string& path) { return fs::path(path).filename().string(); }

std::string foldername(const std::string& path) { return fs::path(path).parent_path().string(); }

std::string extension(const std::string& path) {
  std::string e = fs::path(path).extension().string();
  if (!e.empty()) e.erase(0, 1);  // the dot
  // The lambda takes unsigned char because tolower is undefined for negative values other than
  // EOF.
  std::transform(e.begin(), e.end(), e.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return e;
}

std::string besidetemplate(const std::string& path) {
  const fs::path p(path);
  const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
  // Staying in the target's folder lets outfile::commit rename within one file system.
  return (folder / ("." + p.filename().string() + ".XXXXXX")).string();
}

}  // namespace cases
