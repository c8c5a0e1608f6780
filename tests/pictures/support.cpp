#include "tests/pictures/support.h"

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace picturetest {

int runtool(const std::vector<std::string>& argv, int timeout, std::string* output) {
  char outname[] = "/tmp/picture-tool-XXXXXX";
  const int outfd = ::mkstemp(outname);
  if (outfd < 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outfd, 1);
  posix_spawn_file_actions_adddup2(&actions, outfd, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = -1;
  if (spawned == 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout);
    int ws = 0;
    for (;;) {
      const pid_t done = ::waitpid(pid, &ws, WNOHANG);
      if (done == pid) {
        status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
        break;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &ws, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  if (output) {
    output->clear();
    ::lseek(outfd, 0, SEEK_SET);
    char b[4096];
    ssize_t n;
    while ((n = ::read(outfd, b, sizeof b)) > 0) output->append(b, static_cast<std::size_t>(n));
  }
  ::close(outfd);
  ::unlink(outname);
  return status;
}

bool hastool(const std::string& name) {
  return runtool({"sh", "-c", "command -v " + name}, 10) == 0;
}

bool readpng(const std::string& path, image& out) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
  img.format = PNG_FORMAT_RGBA;
  out.width = static_cast<int>(img.width);
  out.height = static_cast<int>(img.height);
  out.rgba.assign(PNG_IMAGE_SIZE(img), 0);
  if (!png_image_finish_read(&img, nullptr, out.rgba.data(), 0, nullptr)) {
    png_image_free(&img);
    return false;
  }
  // Composite on white: a transparent background reads as paper.
  for (std::size_t i = 0; i + 3 < out.rgba.size(); i += 4) {
    const unsigned a = out.rgba[i + 3];
    for (int c = 0; c < 3; ++c)
      out.rgba[i + static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(
          (out.rgba[i + static_cast<std::size_t>(c)] * a + 255 * (255 - a)) / 255);
    out.rgba[i + 3] = 255;
  }
  return true;
}

}  // namespace picturetest
