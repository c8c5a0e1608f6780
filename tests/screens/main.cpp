// The screens tests' entry. On the offscreen platform the screen is the
// one --screen=WxH@F gives (W x H device pixels, QT_SCALE_FACTOR F;
// 1280x1024 at the environment's factor without it; --screen-factors=L sets
// QT_SCREEN_SCALE_FACTORS to L, the offscreen screen's name being
// "screen"; --second=WxH adds a second screen, "second", of W x H device
// pixels to the right of the first); under a real X server
// it is the server's own, and --desktop=F tells the factor its resolution
// asks for (Xft.dpi / 96). The factors asked for are noted before the
// application object rounds them.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QTemporaryFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/display.h"
#include "platform/forms.h"
#include "tests/screens/support.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  std::string why;
  if (!forms::DisplayReachable(why)) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int w = 1280, h = 1024, w2 = 0, h2 = 0;
  double desktop = 1;
  for (int i = 1; i < argc; ++i) {
    char factor[32] = "";
    if (std::sscanf(argv[i], "--screen=%dx%d@%31s", &w, &h, factor) == 3) setenv("QT_SCALE_FACTOR", factor, 1);
    std::sscanf(argv[i], "--desktop=%lf", &desktop);
    std::sscanf(argv[i], "--second=%dx%d", &w2, &h2);
    if (std::sscanf(argv[i], "--screen-factors=%31s", factor) == 1) setenv("QT_SCREEN_SCALE_FACTORS", factor, 1);
  }
  screens::notescale(desktop);

  // The offscreen screen, from a private temporary file that lives until
  // the application has read it.
  std::unique_ptr<QTemporaryFile> config;
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && std::strcmp(platform, "offscreen") == 0) {
    config = std::make_unique<QTemporaryFile>();
    config->setFileTemplate(QDir::tempPath() + "/marendo-screen-XXXXXX.json");
    const auto screen = [](const char* name, int x, int width, int height) {
      return QByteArray("{\"name\": \"") + name + "\", \"x\": " + QByteArray::number(x) +
             ", \"y\": 0, \"width\": " + QByteArray::number(width) + ", \"height\": " +
             QByteArray::number(height) + ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}";
    };
    if (config->open()) {
      QByteArray all = screen("screen", 0, w, h);
      if (w2 > 0 && h2 > 0) all += ", " + screen("second", w, w2, h2);
      config->write("{\"screens\": [" + all + "]}\n");
      config->flush();
      setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config->fileName().toStdString()).c_str(), 1);
    }
  }
  static int qtargc = 1;
  static char* qtargv[] = {argv[0], nullptr};
  forms::TApplication application(qtargc, qtargv);
  config.reset();
  return RUN_ALL_TESTS();
}
