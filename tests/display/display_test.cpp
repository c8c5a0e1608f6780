#include "platform/display.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Sets the display variables for one case and puts the old ones back.
class Env {
 public:
  Env() {
    for (const char* n : names) {
      const char* v = std::getenv(n);
      saved_[index(n)] = v ? std::string(v) : std::string();
      had_[index(n)] = v != nullptr;
      unsetenv(n);
    }
  }
  ~Env() {
    for (const char* n : names) {
      if (had_[index(n)])
        setenv(n, saved_[index(n)].c_str(), 1);
      else
        unsetenv(n);
    }
  }
  void set(const char* n, const std::string& v) { setenv(n, v.c_str(), 1); }

 private:
  static constexpr const char* names[] = {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"};
  static int index(const char* n) {
    for (int i = 0; i < 3; ++i)
      if (std::strcmp(names[i], n) == 0) return i;
    return 0;
  }
  std::string saved_[3];
  bool had_[3] = {};
};

// An X server stand-in: something listening on the display's abstract socket.
class Listener {
 public:
  explicit Listener(int display) {
    fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string name = "/tmp/.X11-unix/X" + std::to_string(display);
    std::memcpy(addr.sun_path + 1, name.data(), name.size());
    const socklen_t len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    ok_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) == 0 && listen(fd_, 4) == 0;
  }
  ~Listener() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return ok_; }

 private:
  int fd_ = -1;
  bool ok_ = false;
};

int unuseddisplay() { return 40000 + static_cast<int>(getpid() % 20000); }

TEST(display, nothing_set_says_so) {
  Env e;
  std::string why;
  EXPECT_FALSE(forms::DisplayReachable(why));
  EXPECT_EQ(why, "no display found (DISPLAY is not set)");
}

TEST(display, a_chosen_platform_or_a_remote_display_is_left_to_the_toolkit) {
  for (const char* platform : {"offscreen", "xcb"}) {
    Env e;
    e.set("QT_QPA_PLATFORM", platform);
    std::string why;
    EXPECT_TRUE(forms::DisplayReachable(why)) << platform;
  }
  Env e;
  e.set("DISPLAY", "somehost:0");
  std::string why;
  EXPECT_TRUE(forms::DisplayReachable(why));
}

TEST(display, local_x_display_is_tried_by_its_socket) {
  const int n = unuseddisplay();
  for (const std::string& form : {":" + std::to_string(n), ":" + std::to_string(n) + ".0",
                                  "unix:" + std::to_string(n)}) {
    SCOPED_TRACE(form);
    Env e;
    e.set("DISPLAY", form);
    std::string why;
    EXPECT_FALSE(forms::DisplayReachable(why));
    EXPECT_EQ(why, "cannot connect to the X display " + form);
    Listener server(n);
    ASSERT_TRUE(server.ok());
    why.clear();
    EXPECT_TRUE(forms::DisplayReachable(why));
    EXPECT_TRUE(why.empty());
  }
}

}  // namespace
