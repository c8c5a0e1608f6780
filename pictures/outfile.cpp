/*
 * Gathers text in a buffer, sends it to a temporary file and renames that file over the target
 * once everything has succeeded. An fd_ of 0 or more marks an open file, and the other calls do
 * nothing or report an error without one. The first failure stays in err_, which stops further
 * output and makes commit() drop the temporary file.
 */
#include "pictures/outfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace pictures {

namespace {

// What the buffer gathers before one write(2): large enough that a report
// of a thousand rows takes a few hundred calls.
constexpr std::size_t buffersize = 1 << 16;

std::string cannot(const std::string& path, int err) {
  const char* d = strerrordesc_np(err);
  return "cannot write " + path + ": " + (d ? d : "error " + std::to_string(err));
}

// Returns 0 or an errno value. A write may take only part of the data, so the loop goes on from
// done.
int writeall(int fd, const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // Without this, a write that makes no progress would loop forever.
    if (n == 0) return EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

outfile::~outfile() { abandon(); }

std::string outfile::open(const std::string& path) {
  abandon();
  path_ = path;
  err_ = 0;
  written_ = 0;
  buffer_.clear();
  if (path.empty()) return cannot(path, ENOENT);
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
  if (exists && S_ISDIR(old.st_mode)) return cannot(path, EISDIR);
  // A device or a pipe would be replaced by a plain file: refused.
  if (exists && !S_ISREG(old.st_mode)) return "cannot write " + path + ": not a regular file";
  const std::size_t slash = target_.rfind('/');
  // The temporary file must share the target's folder, as rename cannot cross file systems:
  // "/a.svg" gives "/.a.svg.XXXXXX", "a.svg" gives "./.a.svg.XXXXXX".
  folder_ = slash == std::string::npos ? "." : slash == 0 ? "/" : target_.substr(0, slash);
  const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  temp_ = (folder_ == "/" ? "" : folder_) + "/." + name + ".XXXXXX";
  fd_ = ::mkstemp(&temp_[0]);
  if (fd_ < 0) return cannot(path, errno);
  mode_t mode;
  if (exists) {
    mode = old.st_mode & 07777;
  } else {
    // The umask can be read only by setting it, so it is put back at once; 022 gives mode 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd_, mode) != 0) {
    // Saved first, since the close and unlink in abandon() may change errno.
    const int e = errno;
    abandon();
    return cannot(path, e);
  }
  buffer_.reserve(buffersize);
  return std::string();
}

void outfile::write(std::string_view text) {
  if (fd_ < 0) return;
  if (buffer_.size() + text.size() > buffersize) flush();
  // The flush above has emptied the buffer by now, so writing directly keeps the order.
  if (text.size() >= buffersize) {
    if (!err_) err_ = writeall(fd_, text.data(), text.size());
    // Counted even after a failure, so offset() keeps advancing.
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
    // pwrite leaves the file position alone, so later writes still append.
    const ssize_t n = ::pwrite(fd_, text.data() + done, text.size() - done,
                               static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) err_ = n < 0 ? errno : EIO;
    else done += static_cast<std::size_t>(n);
  }
}

void outfile::flush() {
  if (fd_ < 0 || buffer_.empty()) return;
  if (!err_) err_ = writeall(fd_, buffer_.data(), buffer_.size());
  written_ += buffer_.size();
  buffer_.clear();
}

std::string outfile::commit() {
  if (fd_ < 0) return cannot(path_, EBADF);
  flush();
  int err = err_;
  if (!err && ::fsync(fd_) != 0) err = errno;
  // Closed even after an error, but an earlier error is the one reported.
  if (::close(fd_) != 0 && !err) err = errno;
  fd_ = -1;
  if (!err && ::rename(temp_.c_str(), target_.c_str()) != 0) err = errno;
  if (err) {
    ::unlink(temp_.c_str());
    return cannot(path_, err);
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

}  // namespace pictures
