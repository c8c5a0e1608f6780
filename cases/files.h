// Module cases: whole text files, for the window's open and save and the
// stepper. Reading stops one byte past maxtextbytes; saving replaces a file
// atomically. Error texts are English whatever the locale. No Qt.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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

// Test seam: the write(2) the saver calls; nullptr restores the real one.
using WriteFunction = long (*)(int fd, const void* data, std::size_t size);
void setwritefunction(WriteFunction write);

}  // namespace cases
