// The window tests' entry: the application object exists before any test.
// On the offscreen platform the screen is made 1280 x 1024, big enough to
// centre the window on it as on a real screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "platform/display.h"
#include "platform/forms.h"

namespace {

std::string largerscreen() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (!platform || std::strcmp(platform, "offscreen") != 0) return {};
  // A fresh file of our own (never a predictable name another user could
  // have put a link at).
  const char* tmp = std::getenv("TMPDIR");
  std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/marendo-offscreen-XXXXXX.json";
  const int fd = mkstemps(path.data(), 5);
  if (fd < 0) return {};
  FILE* f = fdopen(fd, "w");
  if (!f) {
    close(fd);
    std::remove(path.c_str());
    return {};
  }
  std::fputs(
      "{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, \"width\": 1280,"
      " \"height\": 1024, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n",
      f);
  std::fclose(f);
  setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).c_str(), 1);
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests at build time may happen where there is no display.
  std::string why;
  if (!forms::DisplayReachable(why)) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string config = largerscreen();
  static int qtargc = 1;
  static char* qtargv[] = {argv[0], nullptr};
  forms::TApplication application(qtargc, qtargv);
  if (!config.empty()) std::remove(config.c_str());
  return RUN_ALL_TESTS();
}
