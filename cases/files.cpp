// Whole-file reading with a size limit, and the atomic save.
#include "cases/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace cases {

namespace {

// What the buffer of a streamed save gathers before one write(2): large
// enough that a report of a thousand rows takes a few hundred calls.
constexpr std::size_t buffersize = 1 << 16;

long realwrite(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }

WriteFunction writefunction = realwrite;

// The system's English description of an error, whatever the locale.
std::string describe(int err) {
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
    const long n = writefunction(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// The folder part of a path ("." for a bare name) and the name part.
void splitpath(const std::string& path, std::string& folder, std::string& name) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    folder = ".";
    name = path;
  } else {
    folder = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

}  // namespace

void setwritefunction(WriteFunction write) { writefunction = write ? write : realwrite; }

textresult readtextfd(int fd, const std::string& name) {
  textresult r;
  std::string text;
  // One byte past the limit is enough to know the text is too large.
  const std::size_t want = maxtextbytes + 1;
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
    r.error = cannot("read", path, EISDIR);
  } else if (S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) > maxtextbytes) {
    r.error = path + " is larger than 1 MB";  // known from its size, nothing read
  } else {
    r = readtextfd(fd, path);
  }
  ::close(fd);
  return r;
}

std::string savetextfile(const std::string& path, std::string_view text) {
  outfile out;
  const std::string why = out.open(path);
  if (!why.empty()) return why;
  out.write(text);
  return out.commit();
}

outfile::~outfile() { abandon(); }

std::string outfile::open(const std::string& path) {
  abandon();
  path_ = path;
  err_ = 0;
  written_ = 0;
  buffer_.clear();
  if (path.empty()) return cannot("write", path, ENOENT);
  // Through a symbolic link the file it names is replaced, not the link.
  target_ = path;
  struct stat lst;
  if (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
      target_ = resolved;
      std::free(resolved);
    }
  }
  struct stat old;
  const bool exists = ::stat(target_.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) return cannot("write", path, EISDIR);
  // A device or a pipe would be replaced by a plain file: refused.
  if (exists && !S_ISREG(old.st_mode)) return "cannot write " + path + ": not a regular file";
  std::string name;
  splitpath(target_, folder_, name);
  temp_ = (folder_ == "/" ? "" : folder_) + "/." + name + ".XXXXXX";
  fd_ = ::mkstemp(&temp_[0]);
  if (fd_ < 0) return cannot("write", path, errno);
  mode_t mode;
  if (exists) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd_, mode) != 0) {
    const int e = errno;
    abandon();
    return cannot("write", path, e);
  }
  buffer_.reserve(buffersize);
  return std::string();
}

void outfile::write(std::string_view text) {
  if (fd_ < 0) return;
  if (buffer_.size() + text.size() > buffersize) flush();
  if (text.size() >= buffersize) {
    if (!err_) err_ = writeall(fd_, text);
    written_ += text.size();
    return;
  }
  buffer_.append(text);
}

void outfile::patch(std::size_t at, std::string_view text) {
  if (fd_ < 0) return;
  flush();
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
  if (!err && ::fsync(fd_) != 0) err = errno;
  if (::close(fd_) != 0 && !err) err = errno;
  fd_ = -1;
  if (!err && ::rename(temp_.c_str(), target_.c_str()) != 0) err = errno;
  if (err) {
    ::unlink(temp_.c_str());
    return cannot("write", path_, err);
  }
  // The rename itself reaches the disk with the folder.
  const int dirfd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd >= 0) {
    ::fsync(dirfd);
    ::close(dirfd);
  }
  return std::string();
}

void outfile::abandon() {
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(temp_.c_str());
  fd_ = -1;
  buffer_.clear();
}

}  // namespace cases
