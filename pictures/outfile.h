// A file written as a stream and saved atomically: the text goes to a
// temporary file beside the target (same folder, mkstemp) through a buffer,
// and only commit() puts it in the target's place (flushed to disk, renamed
// over it), so a reader never sees half a picture or report, and an old
// file stays whole when anything fails. A new file gets mode 0666 less the
// umask, a replaced one keeps its mode; a symbolic link is followed. No Qt.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pictures {

class outfile {
 public:
  outfile() = default;
  outfile(const outfile&) = delete;
  outfile& operator=(const outfile&) = delete;
  ~outfile();  // abandons a file not committed

  // Creates the temporary file; "" or the reason ("cannot write /x/y.svg:
  // No such file or directory").
  std::string open(const std::string& path);
  bool isopen() const { return fd_ >= 0; }
  // Appends; a failure is kept and reported by commit().
  void write(std::string_view text);
  // Where the next byte goes.
  std::size_t offset() const { return written_ + buffer_.size(); }
  // Overwrites bytes already written at offset (for a header whose figures
  // are known only at the end); the same length, inside what was written.
  void patch(std::size_t at, std::string_view text);
  // Flushes, syncs and renames; "" or the reason. The temporary file is
  // gone afterwards either way.
  std::string commit();
  // Removes the temporary file; the target is untouched.
  void abandon();

 private:
  void flush();
  std::string path_, target_, temp_, folder_;
  int fd_ = -1;
  int err_ = 0;
  std::string buffer_;
  std::size_t written_ = 0;
};

}  // namespace pictures
