// Texts and pictures: the label, the static text (a label with a sunken
// border) and the image.
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <memory>

#include "platform/forms_private.h"

namespace forms {

namespace {

QLabel* labelof(QWidget* w) { return static_cast<QLabel*>(w); }

// Plain text, left- and top-aligned, on one line.
QLabel* plainlabel(QLabel* l) {
  l->setTextFormat(Qt::PlainText);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  l->setMargin(0);
  l->setWordWrap(false);
  return l;
}

}  // namespace

// ---- TLabel ----

TLabel::TLabel(TForm* owner) : TControl(owner, new Forwarding<QLabel>(this, parentof(owner))) {
  plainlabel(labelof(widget_));
  SetFont(font_);
}
std::string TLabel::Caption() const { return labelof(widget_)->text().toStdString(); }
void TLabel::SetCaption(const std::string& text) { labelof(widget_)->setText(qstr(text)); }

// ---- TStaticText ----

// The static text's label, which asks its control for a tooltip made when
// the platform wants one. Qt says nothing when a tooltip goes, so while one
// of ours shows it is looked at a few times a second.
class StaticTextWidget : public Forwarding<QLabel> {
 public:
  StaticTextWidget(TStaticText* text, QWidget* parent)
      : Forwarding<QLabel>(text, parent), text_(text) {
    watch_.setInterval(watchms);
    QObject::connect(&watch_, &QTimer::timeout, this, [this] {
      if (!showing()) gone();
    });
  }
  ~StaticTextWidget() override { watch_.stop(); }

  bool showing() const {
    return !shown_.isEmpty() && QToolTip::isVisible() && QToolTip::text() == shown_;
  }
  void hide() {
    if (showing()) QToolTip::hideText();
    gone();
  }

 protected:
  bool event(QEvent* e) override {
    if (e->type() != QEvent::ToolTip || !text_->OnHintText) return Forwarding<QLabel>::event(e);
    std::string text;
    if (live()) guarded(text_, [&] { text = text_->OnHintText(text_); });
    if (text.empty()) {
      hide();
      e->ignore();
      return true;
    }
    // Always plain text: a message may hold anything a file name holds.
    QString q = qstr(text);
    if (Qt::mightBeRichText(q)) q = Qt::convertFromPlainText(q, Qt::WhiteSpacePre);
    QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), q, this, rect());
    if (q == shown_ && showing()) return true;
    shown_ = q;
    watch_.start();
    if (text_->OnHintShown && live()) guarded(text_, [this] { text_->OnHintShown(text_, true); });
    return true;
  }

 private:
  // How often a tooltip on the screen is looked at: it seems to go at once.
  static constexpr int watchms = 50;
  bool live() const { return !(text_->Owner() && text_->Owner()->Destroying()); }
  void gone() {
    if (shown_.isEmpty()) return;
    shown_.clear();
    watch_.stop();
    if (text_->OnHintShown && live()) guarded(text_, [this] { text_->OnHintShown(text_, false); });
  }
  TStaticText* text_;
  QString shown_;  // the text of our tooltip while it is up
  QTimer watch_;
};

TStaticText::TStaticText(TForm* owner)
    : TControl(owner, new StaticTextWidget(this, parentof(owner))) {
  QLabel* l = plainlabel(labelof(widget_));
  l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  l->setLineWidth(1);
  l->setIndent(1);
  l->setFocusPolicy(Qt::NoFocus);
  SetFont(font_);
}
std::string TStaticText::Caption() const { return labelof(widget_)->text().toStdString(); }
void TStaticText::SetCaption(const std::string& text) { labelof(widget_)->setText(qstr(text)); }

// The text starts after the indent inside the frame and is cut off at the
// frame's inner edge.
bool TStaticText::CaptionFits() const {
  const QLabel* l = labelof(widget_);
  const int room = l->contentsRect().width() - std::max(0, l->indent()) - 2 * l->margin();
  return QFontMetrics(l->font()).horizontalAdvance(l->text()) <= room;
}

bool TStaticText::HintShowing() const { return static_cast<StaticTextWidget*>(widget_)->showing(); }
void TStaticText::HideHint() { static_cast<StaticTextWidget*>(widget_)->hide(); }

// ---- TImage ----

class ImageWidget : public Forwarding<QWidget> {
 public:
  ImageWidget(TImage* image, QWidget* parent) : Forwarding<QWidget>(image, parent), image_(image) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    const TBitmap* pic = image_->Picture();
    if (!pic || pic->Width() == 0) return;
    QPainter p(this);
    p.drawImage(0, 0, transparentimage(*pic, image_->Transparent()));
  }

 private:
  TImage* image_;
};

TImage::TImage(TForm* owner)
    : TControl(owner, new ImageWidget(this, parentof(owner))), picture_(std::make_unique<TBitmap>()) {}

void TImage::SetPicture(const std::vector<const char*>& rows,
                        const std::vector<std::pair<char, TColor>>& palette) {
  picture_->LoadFromText(rows, palette);
  picture_->Transparent = transparent_;
  SetBounds(Left(), Top(), picture_->Width(), picture_->Height());
  widget_->update();
}

void TImage::SetTransparent(bool t) {
  transparent_ = t;
  picture_->Transparent = t;
  widget_->update();
}

}  // namespace forms
