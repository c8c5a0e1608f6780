// Module cases: whole text files, for the window's open and save and the
// stepper. Reading stops one byte past maxtextbytes; saving replaces a file
// atomically. Error texts are English whatever the locale. No Qt.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cases/text.h"

namespace cases {

struct textresult {
  bool ok = false;
  std::string text;   // the contents when ok
  std::string error;  // "cannot read /x/y.wkt: No such file or directory",
                      // "/x/y.wkt is larger than 1 MB"
};

// Reads at most maxtextbytes + 1 bytes: a longer file is refused without
// being read whole.
textresult readtextfile(const std::string& path);
// The same for an open descriptor (standard input: fd 0); name is used in
// the error texts. The descriptor is not closed.
textresult readtextfd(int fd, const std::string& name);

// Replaces path with text atomically: a temporary file beside it (same
// folder, mkstemp), written, flushed to disk, renamed over path. Returns ""
// on success, else the reason ("cannot write /x/y.wkt: No space left on
// device"); the temporary file is then removed and the old file stays
// whole. A new file gets mode 0666 less the umask, a replaced one keeps its
// mode; a symbolic link is followed, so the file it names is replaced.
std::string savetextfile(const std::string& path, std::string_view text);

// What a save finds at path, and the one rule for refusing it before
// anything is written: no name, a folder, a file that is not a regular one
// (a device or a pipe would be replaced by a plain file), or one of the
// files being read (keep; "-", standard input, is passed over), which the
// save would replace. A symbolic link is followed: file is the file it
// names, which a save replaces.
struct savetarget {
  enum refusal { none, noname, folder, notregular, input };
  std::string file;
  bool exists = false;  // a file is there (a save replaces it)
  unsigned mode = 0;    // its permission bits, which a replacement keeps
  refusal refused = none;
  // The reason for the refusal, "cannot write PATH: Is a directory" ...; ""
  // for none.
  std::string why(const std::string& path) const;
};
savetarget examinetarget(const std::string& path, const std::vector<std::string>& keep = {});

// The same save for a text written as a stream (the stepper's pictures and
// report): open() makes the temporary file beside the target, the text goes
// to it through a buffer, and only commit() puts it in the target's place,
// by the same rules as savetextfile.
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


// Test seam: the write(2) the saver calls; nullptr restores the real one.
using WriteFunction = long (*)(int fd, const void* data, std::size_t size);
void setwritefunction(WriteFunction write);

}  // namespace cases
