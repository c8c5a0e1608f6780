// The application object, its message pump and the error boundary that
// every call from the layer into the program's handlers passes.
#include <QApplication>
#include <QMessageBox>
#include <QPalette>
#include <QStyleFactory>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <utility>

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

// ---- TApplication ----

struct TApplication::Impl {
  std::unique_ptr<QApplication> app;
};

TApplication::TApplication(int& argc, char** argv) : impl_(std::make_unique<Impl>()) {
  // Settled before the application object exists: a whole-number scale.
  followdesktopscale();
  impl_->app = std::make_unique<QApplication>(argc, argv);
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
