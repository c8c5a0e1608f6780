// The drawing area shown at desktop scale 2 against scale 1: the copy of the
// whole area to the screen (each logical pixel drawn as a 2 x 2 block), a
// 10 x 10 change shown at once, and a redrawall of a 40-vertex polygon
// grown or shrunk by a pixel, with its copy. The harness runs itself once per scale (on Qt's offscreen
// platform unless QT_QPA_PLATFORM says otherwise) and prints each median
// and the ratio of scale 2 to scale 1.
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/poly_unit.h"
#include "platform/forms.h"
#include "window/Unit1.h"

namespace {

constexpr int runs = 300;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Microseconds of one call, the median of many.
double timed(const std::function<void()>& f) {
  std::vector<double> us;
  QElapsedTimer t;
  for (int i = 0; i < runs; ++i) {
    t.start();
    f();
    us.push_back(static_cast<double>(t.nsecsElapsed()) / 1000.0);
  }
  return median(us);
}

// One scale, in this process: prints "name microseconds" lines.
int measure(int argc, char** argv) {
  forms::TApplication application(argc, argv);
  forms::Application->CreateForm(Form1);
  Form1->Show();
  forms::Application->ProcessMessages();
  // A regular 39-gon, closed, of radius 6 world units or one pixel more:
  // a redraw of one after the other changes what a hold step changes.
  constexpr int n = 39;
  const auto polygon = [](double radius) {
    for (int i = 0; i < n; ++i) {
      const double a = 2 * 3.14159265358979 * i / n;
      poly_unit::pointlist[i + 1] = {static_cast<float>(radius * std::cos(a)),
                                     static_cast<float>(radius * std::sin(a))};
    }
    poly_unit::pointlist[n + 1] = poly_unit::pointlist[1];
    poly_unit::pointcount = n + 1;
  };
  polygon(6);
  Unit1::redrawall();
  forms::Application->ProcessMessages();
  graphics::TCanvas* screen = Form1->PaintBox1->Canvas();
  int k = 0;
  std::printf("full-copy %.2f\n", timed([] { Form1->PaintBox1->Paint(); }));
  std::printf("small-change %.2f\n", timed([&] {
                screen->Brush.Color = (++k & 1) ? graphics::clRed : graphics::clBlue;
                screen->FillRect(graphics::Rect(200, 200, 210, 210));
              }));
  std::printf("redrawall %.2f\n", timed([&] {
                polygon((++k & 1) ? 6.025 : 6);
                Unit1::redrawall();
              }));
  forms::Application->DestroyMainForm();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("MARENDO_BENCH_SCALE")) return measure(argc, argv);
  std::map<std::string, std::map<int, double>> got;
  for (int scale : {1, 2}) {
    QProcess child;
    QStringList env = QProcess::systemEnvironment();
    env << QString("MARENDO_BENCH_SCALE=%1").arg(scale) << QString("QT_SCALE_FACTOR=%1").arg(scale);
    if (!std::getenv("QT_QPA_PLATFORM")) env << "QT_QPA_PLATFORM=offscreen";
    child.setEnvironment(env);
    child.start(QString::fromLocal8Bit(argv[0]), {});
    if (!child.waitForFinished(120000) || child.exitCode() != 0) {
      std::fprintf(stderr, "the run at scale %d failed\n", scale);
      return 1;
    }
    for (const QString& line : QString::fromLocal8Bit(child.readAllStandardOutput()).split('\n')) {
      const QStringList f = line.split(' ');
      if (f.size() == 2) got[f[0].toStdString()][scale] = f[1].toDouble();
    }
  }
  std::printf("%-14s %12s %12s %8s   (median of %d, microseconds)\n", "", "scale 1", "scale 2", "ratio", runs);
  for (const auto& [name, byscale] : got) {
    const double a = byscale.count(1) ? byscale.at(1) : 0, b = byscale.count(2) ? byscale.at(2) : 0;
    std::printf("%-14s %12.2f %12.2f %8.2f\n", name.c_str(), a, b, a > 0 ? b / a : 0.0);
  }
  return 0;
}
