// Texts and pictures: the label, the static text (a label with a sunken
// border) and the image.
#include <QLabel>
#include <QPainter>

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

TStaticText::TStaticText(TForm* owner)
    : TControl(owner, new Forwarding<QLabel>(this, parentof(owner))) {
  QLabel* l = plainlabel(labelof(widget_));
  l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  l->setLineWidth(1);
  l->setIndent(1);
  l->setFocusPolicy(Qt::NoFocus);
  SetFont(font_);
}
std::string TStaticText::Caption() const { return labelof(widget_)->text().toStdString(); }
void TStaticText::SetCaption(const std::string& text) { labelof(widget_)->setText(qstr(text)); }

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
