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
  if (path.empty()) return cannot("write", path, ENOENT);
  // Through a symbolic link the file it names is replaced, not the link.
  std::string target = path;
  struct stat lst;
  if (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved) {
      target = resolved;
      std::free(resolved);
    }
  }
  struct stat old;
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) return cannot("write", path, EISDIR);
  // A device or a pipe is written through, never replaced: renaming a file
  // over /dev/full, say, would put a plain file where the device was.
  if (exists && !S_ISREG(old.st_mode)) return "cannot write " + path + ": not a regular file";

  std::string folder, name;
  splitpath(target, folder, name);
  std::string temp = (folder == "/" ? "" : folder) + "/." + name + ".XXXXXX";
  const int fd = ::mkstemp(&temp[0]);
  if (fd < 0) return cannot("write", path, errno);

  int err = 0;
  mode_t mode;
  if (exists) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd, mode) != 0) err = errno;
  if (!err) err = writeall(fd, text);
  if (!err && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && !err) err = errno;
  if (!err && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (err) {
    ::unlink(temp.c_str());
    return cannot("write", path, err);
  }
  // The rename itself reaches the disk with the folder.
  const int dirfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd >= 0) {
    ::fsync(dirfd);
    ::close(dirfd);
  }
  return std::string();
}

}  // namespace cases
