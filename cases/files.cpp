// Whole-file reading with a size limit, and the atomic save.
#include "cases/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cases/paths.h"

namespace cases {

namespace {

// What the buffer of a streamed save gathers before one write(2): large
// enough that a report of a thousand rows takes a few hundred calls.
constexpr std::size_t buffersize = 1 << 16;

long realwrite(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }

// Shared by the whole process and used by writeall only; patch calls pwrite directly and is not
// diverted by setwritefunction.
WriteFunction writefunction = realwrite;

// The system's English description of an error, whatever the locale.
std::string describe(int err) {
  // Returns null for an unknown error number, so the number itself is then shown.
  const char* d = strerrordesc_np(err);
  return d ? d : "error " + std::to_string(err);
}

std::string cannot(const char* verb, const std::string& path, int err) {
  return std::string("cannot ") + verb + " " + path + ": " + describe(err);
}

// Writes all of data, retrying short writes and interruptions; 0 or errno.
int writeall(int fd, std::string_view data) {
  std::size_t done = 0;
  while (done < data.size()) {
    // Each pass resumes at done: if 10 bytes are asked for and 4 are taken, the next call offers
    // the remaining 6.
    const long n = writefunction(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A write that takes nothing sets no errno and would repeat forever, so it counts as an I/O
    // error.
    if (n == 0) return EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

void setwritefunction(WriteFunction write) { writefunction = write ? write : realwrite; }

textresult readtextfd(int fd, const std::string& name) {
  textresult r;
  std::string text;
  // One byte past the limit is enough to know the text is too large.
  const std::size_t want = maxtextbytes + 1;
  // The string is sized up front so that read can fill it in place; the unused tail is cut off
  // once the end is reached.
  text.resize(want);
  std::size_t got = 0;
  while (got < want) {
    const ssize_t n = ::read(fd, &text[got], want - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      r.error = cannot("read", name, errno);
      return r;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  // A text of exactly 1048576 bytes passes; got can reach 1048577 only when there is more.
  if (got > maxtextbytes) {
    r.error = name + " is larger than 1 MB";
    return r;
  }
  text.resize(got);
  r.ok = true;
  r.text = std::move(text);
  return r;
}

textresult readtextfile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    textresult r;
    r.error = cannot("read", path, errno);
    return r;
  }
  struct stat st;
  textresult r;
  if (::fstat(fd, &st) != 0) {
    r.error = cannot("read", path, errno);
  } else if (S_ISDIR(st.st_mode)) {
    // Opening a folder read-only succeeds, so it has to be caught here.
    r.error = cannot("read", path, EISDIR);
  } else if (S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) > maxtextbytes) {
    r.error = path + " is larger than 1 MB";  // known from its size, nothing read
  } else {
    // The size of a pipe or device says nothing about its contents, and a regular file may grow
    // after fstat, so readtextfd applies the limit again while reading.
    r = readtextfd(fd, path);
  }
  ::close(fd);
  return r;
}

std::string savetextfile(const std::string& path, std::string_view text) {
  outfile out;
  const std::string why = out.open(path);
  if (!why.empty()) return why;
  // No check is needed here: outfile keeps the first error and commit returns it.
  out.write(text);
  return out.commit();
}

outfile::~outfile() { abandon(); }

savetarget examinetarget(const std::string& path, const std::vector<std::string>& keep) {
  savetarget t;
  t.file = path;
  if (path.empty()) {
    t.refused = savetarget::noname;
    return t;
  }
  // Through a symbolic link the file it names is replaced, not the link.
  struct stat lst;
  if (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
      t.file = resolved;
      std::free(resolved);
    }
  }
  struct stat st;
  t.exists = ::stat(t.file.c_str(), &st) == 0;
  if (!t.exists) return t;
  // Keeps the set-user-ID, set-group-ID and sticky bits as well as the read, write and execute
  // bits.
  t.mode = st.st_mode & 07777;
  for (const std::string& name : keep) {
    struct stat in;
    // Device and inode together identify a file, so an input is recognised under another spelling,
    // through a link or as a hard link.
    if (name != "-" && ::stat(name.c_str(), &in) == 0 && in.st_dev == st.st_dev &&
        in.st_ino == st.st_ino) {
      t.refused = savetarget::input;
      return t;
    }
  }
  if (S_ISDIR(st.st_mode)) {
    t.refused = savetarget::folder;
  } else if (!S_ISREG(st.st_mode)) {
    // A device or a pipe would be replaced by a plain file.
    t.refused = savetarget::notregular;
  }
  return t;
}

std::string savetarget::why(const std::string& path) const {
  switch (refused) {
    case none: break;
    case noname: return cannot("write", path, ENOENT);
    case folder: return cannot("write", path, EISDIR);
    case notregular: return "cannot write " + path + ": not a regular file";
    case input: return "cannot write " + path + ": it is one of the input files";
  }
  return std::string();
}

std::string outfile::open(const std::string& path) {
  // Lets one object be used for several saves: an uncommitted temporary file from the previous one
  // is removed before its name is overwritten.
  abandon();
  path_ = path;
  err_ = 0;
  written_ = 0;
  buffer_.clear();
  const savetarget t = examinetarget(path);
  if (t.refused != savetarget::none) return t.why(path);
  target_ = t.file;
  folder_ = foldername(target_);
  if (folder_.empty()) folder_ = ".";
  temp_ = besidetemplate(target_);
  // mkstemp replaces the X's inside temp_, which from here on holds the real name that commit and
  // abandon need. It creates the file with mode 0600, hence the fchmod below.
  fd_ = ::mkstemp(&temp_[0]);
  if (fd_ < 0) return cannot("write", path, errno);
  mode_t mode;
  if (t.exists) {
    mode = static_cast<mode_t>(t.mode);
  } else {
    // The umask can be read only by setting it, so it is put back at once. With a mask of 022 a
    // new file gets 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd_, mode) != 0) {
    // Saved first, because the close and unlink in abandon may change errno.
    const int e = errno;
    abandon();
    return cannot("write", path, e);
  }
  buffer_.reserve(buffersize);
  return std::string();
}

void outfile::write(std::string_view text) {
  if (fd_ < 0) return;
  // Earlier text must reach the file before this one. With 60000 bytes waiting, 10000 more would
  // pass 65536, so the buffer is emptied first; a text of 65536 bytes or more then skips the
  // buffer altogether.
  if (buffer_.size() + text.size() > buffersize) flush();
  if (text.size() >= buffersize) {
    if (!err_) err_ = writeall(fd_, text);
    // Counted even after a failure, so offset() stays consistent for the caller; the error still
    // makes commit refuse.
    written_ += text.size();
    return;
  }
  buffer_.append(text);
}

void outfile::patch(std::size_t at, std::string_view text) {
  if (fd_ < 0) return;
  // The bytes to overwrite may still be in the buffer. pwrite leaves the file position alone, so
  // later writes go on at the end.
  flush();
  // With 100 bytes written, 8 bytes at 96 would end at 104 and are refused with EINVAL, which then
  // fails the commit.
  if (at + text.size() > written_) {
    if (!err_) err_ = EINVAL;
    return;
  }
  std::size_t done = 0;
  while (done < text.size() && !err_) {
    const ssize_t n = ::pwrite(fd_, text.data() + done, text.size() - done,
                               static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) err_ = n < 0 ? errno : EIO;
    else done += static_cast<std::size_t>(n);
  }
}

void outfile::flush() {
  if (fd_ < 0 || buffer_.empty()) return;
  if (!err_) err_ = writeall(fd_, buffer_);
  written_ += buffer_.size();
  buffer_.clear();
}

std::string outfile::commit() {
  if (fd_ < 0) return cannot("write", path_, EBADF);
  flush();
  int err = err_;
  // The contents must be on disk before the rename, or a crash could leave the target's name on an
  // incomplete file. After an earlier error the sync and rename are skipped, but the descriptor is
  // still closed.
  if (!err && ::fsync(fd_) != 0) err = errno;
  if (::close(fd_) != 0 && !err) err = errno;
  // Marks the file as finished, so the abandon in the destructor does nothing.
  fd_ = -1;
  if (!err && ::rename(temp_.c_str(), target_.c_str()) != 0) err = errno;
  if (err) {
    ::unlink(temp_.c_str());
    return cannot("write", path_, err);
  }
  // The rename itself reaches the disk with the folder.
  const int dirfd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The target is already replaced, so a failure to open or sync the folder is not reported.
  if (dirfd >= 0) {
    ::fsync(dirfd);
    ::close(dirfd);
  }
  return std::string();
}

// Does nothing without an open file, so it may be called repeatedly, and after commit.
void outfile::abandon() {
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(temp_.c_str());
  fd_ = -1;
  buffer_.clear();
}

}  // namespace cases
