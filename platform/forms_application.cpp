// The application object, its message pump and the error boundary that
// every call from the layer into the program's handlers passes.
#include <QApplication>
#include <QByteArray>
#include <QMessageBox>
#include <QPalette>
#include <QScreen>
#include <QStyleFactory>
#include <QTimer>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/display.h"
#include "platform/forms_private.h"
#include "platform/runtime.h"

namespace forms {

TApplication* Application = nullptr;

// ---- the error boundary ----

namespace {

void report(TObject* sender, const std::exception& e) {
  if (Application) {
    Application->HandleException(sender, e);
  } else {
    std::fprintf(stderr, "%s\n", e.what());
  }
}

}  // namespace

void guarded(TObject* sender, const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    report(sender, e);
  } catch (...) {
    report(sender, platform::Exception("Unknown error"));
  }
}

// ---- the message pump ----

// Under the glib dispatcher events posted from inside a handler are only
// delivered by the explicit sendPostedEvents.
void pumpmessages() {
  if (!QCoreApplication::instance()) return;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::sendPostedEvents();
}

namespace {

// The clock's wait between its tests: blocks in the event dispatcher until
// an event arrives or the time is up, in whole milliseconds rounded down
// (the clock spins what is left), and dispatches what came like the pump.
void waitforevents(std::uint32_t maxmicroseconds) {
  const int ms = static_cast<int>(maxmicroseconds / 1000u);
  if (!QCoreApplication::instance() || ms <= 0) return;
  QTimer deadline;
  deadline.setSingleShot(true);
  deadline.setTimerType(Qt::PreciseTimer);
  deadline.start(ms);
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QCoreApplication::sendPostedEvents();
}

}  // namespace

// ---- the display start ----

namespace {

// A message the toolkit gave while the application object was made. The
// context's texts are copied: a platform plugin that failed to start may be
// unloaded, and its category names with it.
struct HeldMessage {
  QtMsgType type;
  QByteArray file, function, category;
  int line;
  QString text;
};

struct StartWatch {
  const char* program = nullptr;  // set from WatchDisplayStart until the application stands
  QtMessageHandler previous = nullptr;
  std::mutex lock;  // the toolkit may report from threads of its own
  std::vector<HeldMessage> held;
};

StartWatch& startwatch() {
  static StartWatch watch;
  return watch;
}

// Our one line, then the end: the application object is half made or has no
// use, so nothing of it is destroyed (the toolkit aborts when a fatal
// message's handler returns, and exit would run destructors inside it).
[[noreturn]] void refusestart(const std::string& why) {
  std::fprintf(stderr, "%s: %s\n", startwatch().program, why.c_str());
  std::fflush(stderr);
  _exit(1);
}

void holdmessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) refusestart(startfailure());
  StartWatch& watch = startwatch();
  const std::lock_guard<std::mutex> hold(watch.lock);
  watch.held.push_back({type, QByteArray(context.file), QByteArray(context.function),
                        QByteArray(context.category), context.line, text});
}

// The application object stands: an X screen too shallow for the window ends
// the program here, else the usual handler comes back and gets what was held.
void endwatch() {
  StartWatch& watch = startwatch();
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen && screen->depth() < 24) refusestart(shallowscreen(screen->depth()));
  }
  qInstallMessageHandler(watch.previous);
  std::vector<HeldMessage> held;
  {
    const std::lock_guard<std::mutex> hold(watch.lock);
    held.swap(watch.held);
    watch.program = nullptr;
  }
  for (const HeldMessage& m : held) {
    const QMessageLogContext context(m.file.isNull() ? nullptr : m.file.constData(), m.line,
                                     m.function.isNull() ? nullptr : m.function.constData(),
                                     m.category.isNull() ? nullptr : m.category.constData());
    if (watch.previous) watch.previous(m.type, context, m.text);
  }
}

}  // namespace

void WatchDisplayStart(const char* program) {
  StartWatch& watch = startwatch();
  if (watch.program) return;
  watch.program = program;
  watch.previous = qInstallMessageHandler(&holdmessage);
}

// ---- TApplication ----

struct TApplication::Impl {
  std::unique_ptr<QApplication> app;
};

TApplication::TApplication(int& argc, char** argv) : impl_(std::make_unique<Impl>()) {
  // Settled before the application object exists: a whole-number scale.
  followdesktopscale();
  impl_->app = std::make_unique<QApplication>(argc, argv);
  if (startwatch().program) endwatch();
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  QPalette pal = QApplication::palette();
  pal.setColor(QPalette::Window, qcolor(graphics::clBtnFace));
  pal.setColor(QPalette::Button, qcolor(graphics::clBtnFace));
  pal.setColor(QPalette::WindowText, qcolor(graphics::clWindowText));
  QApplication::setPalette(pal);
  Application = this;
  platform::setmessagepump(&pumpmessages);
  platform::setwaithook(&waitforevents);
}

TApplication::~TApplication() {
  DestroyMainForm();
  platform::setmessagepump(nullptr);
  platform::setwaithook(nullptr);
  impl_->app.reset();
  if (Application == this) Application = nullptr;
}

// Nothing to prepare beyond what the constructor did.
void TApplication::Initialize() {}

void TApplication::adopt(TForm* form, std::function<void()> forget) {
  if (mainform_) return;
  mainform_ = form;
  forgetmain_ = std::move(forget);
}

void TApplication::Run() {
  if (!mainform_) return;
  mainform_->Show();
  QApplication::exec();
}

void TApplication::ProcessMessages() { pumpmessages(); }

void TApplication::HandleException(TObject* sender, const std::exception& e) {
  if (OnException) {
    try {
      OnException(sender, e);
    } catch (...) {
      std::fprintf(stderr, "%s\n", e.what());
    }
    return;
  }
  const QString title = mainform_ ? qstr(mainform_->Caption()) : QApplication::applicationName();
  QMessageBox box(QMessageBox::Critical, title, QString::fromUtf8(e.what()), QMessageBox::Ok,
                  mainform_ && mainform_->Widget()->isVisible() ? mainform_->Widget() : nullptr);
  box.exec();
  if (mainform_) aftererrorbox(mainform_);
}

void TApplication::DestroyMainForm() {
  if (!mainform_) return;
  TForm* form = mainform_;
  std::function<void()> forget = std::move(forgetmain_);
  mainform_ = nullptr;
  forgetmain_ = nullptr;
  form->DoDestroy();
  delete form;
  if (forget) forget();
}

}  // namespace forms
