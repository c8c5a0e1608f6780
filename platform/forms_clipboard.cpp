// What the window's clipboard and file commands take from the platform: the
// clipboard's plain text, the open and save dialogs, and key combinations
// that reach the form whichever of its controls has the focus, and the PNG
// encoding of a picture.
#include <QBuffer>
#include <QByteArray>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QStringList>

#include <utility>

#include "platform/forms_private.h"

namespace forms {

// ---- the clipboard ----

std::string ClipboardText() {
  QClipboard* c = QGuiApplication::clipboard();
  return c ? c->text(QClipboard::Clipboard).toStdString() : std::string();
}

void SetClipboardText(const std::string& text) {
  if (QClipboard* c = QGuiApplication::clipboard())
    c->setText(QString::fromStdString(text), QClipboard::Clipboard);
}

// ---- the file dialogs ----

namespace {

// File names are bytes on this system; the dialog speaks QString.
std::string pathof(const QString& name) { return QFile::encodeName(name).toStdString(); }
QString nameof(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string realdialog(TForm* owner, TFileDialogKind kind, const std::string& title,
                       const std::string& folder) {
  const bool picture = kind == TFileDialogKind::fdSavePicture;
  QFileDialog d(owner ? owner->Widget() : nullptr, qstr(title), nameof(folder),
                picture ? QStringLiteral("PNG pictures (*.png);;SVG pictures (*.svg)")
                        : QStringLiteral("WKT files (*.wkt);;All files (*)"));
  if (kind == TFileDialogKind::fdOpen) {
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(QFileDialog::ExistingFile);
  } else {
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setFileMode(QFileDialog::AnyFile);
    d.setDefaultSuffix(picture ? QStringLiteral("png") : QStringLiteral("wkt"));
    // The chosen filter's kind is added to a bare name.
    if (picture)
      QObject::connect(&d, &QFileDialog::filterSelected, &d, [&d](const QString& f) {
        d.setDefaultSuffix(f.contains(QStringLiteral("svg")) ? QStringLiteral("svg")
                                                             : QStringLiteral("png"));
      });
  }
  if (d.exec() != QDialog::Accepted) return std::string();
  const QStringList files = d.selectedFiles();
  return files.isEmpty() ? std::string() : pathof(files.first());
}

TAskFileName askfilename;  // empty: the real dialog

}  // namespace

std::string AskFileName(TForm* owner, TFileDialogKind kind, const std::string& title,
                        const std::string& folder) {
  if (askfilename) return askfilename(owner, kind, title, folder);
  return realdialog(owner, kind, title, folder);
}

void SetAskFileName(TAskFileName ask) { askfilename = std::move(ask); }

// ---- the question about changes not saved ----

namespace {

TSaveAnswer realquestion(TForm* owner, const std::string& title, const std::string& text) {
  QMessageBox box(QMessageBox::Question, QString::fromStdString(title), QString::fromStdString(text),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                  owner ? owner->Window() : nullptr);
  box.button(QMessageBox::Save)->setText(QStringLiteral("Save all"));
  box.setDefaultButton(QMessageBox::Cancel);
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Save: return TSaveAnswer::saSave;
    case QMessageBox::Discard: return TSaveAnswer::saDiscard;
    default: return TSaveAnswer::saCancel;
  }
}

TAskSaveChanges asksavechanges;  // empty: the real box

}  // namespace

TSaveAnswer AskSaveChanges(TForm* owner, const std::string& title, const std::string& text) {
  if (asksavechanges) return asksavechanges(owner, title, text);
  return realquestion(owner, title, text);
}

void SetAskSaveChanges(TAskSaveChanges ask) { asksavechanges = std::move(ask); }

// ---- pictures ----

std::string EncodePng(const TBitmap& picture) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // RGB32 holds no alpha, so the file has none either.
  if (!imageof(picture).save(&buffer, "PNG")) return std::string();
  return bytes.toStdString();
}

// ---- form-wide keys ----

void AddShortcut(TForm* form, const std::string& keys, TNotifyEvent handler) {
  QWidget* w = form->Widget();
  auto* s = new QShortcut(QKeySequence(qstr(keys), QKeySequence::PortableText), w);
  s->setContext(Qt::WindowShortcut);
  // Held down, a key runs its command once: a repeated open would stack dialogs.
  s->setAutoRepeat(false);
  QObject::connect(s, &QShortcut::activated, w, [form, handler = std::move(handler)] {
    if (handler && !form->Destroying()) guarded(form, [&] { handler(form); });
  });
}

}  // namespace forms
