// Writes the program's icon, drawn from the expand button's glyph, as PNG
// files of the sizes given on the command line: make_icon out.png 64 ...
// Each size gets the glyph's black lines on a light rounded square.
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <cstdlib>

#include "platform/graphics.h"
#include "window/layout.h"

int main(int argc, char** argv) {
  if (argc < 3 || (argc - 1) % 2 != 0) {
    std::fprintf(stderr, "usage: make_icon FILE SIZE [FILE SIZE ...]\n");
    return 2;
  }
  graphics::TBitmap glyph;
  glyph.LoadFromText(layout::glyph2.rows, layout::glyph2.palette);
  const graphics::TColor transparent = glyph.TransparentColor();
  QImage lines(glyph.Width(), glyph.Height(), QImage::Format_ARGB32);
  lines.fill(Qt::transparent);
  for (int y = 0; y < glyph.Height(); ++y)
    for (int x = 0; x < glyph.Width(); ++x)
      if (glyph.Canvas()->Pixel(x, y) != transparent) lines.setPixel(x, y, qRgb(0, 0, 0));

  for (int i = 1; i + 1 < argc; i += 2) {
    const int size = std::atoi(argv[i + 1]);
    if (size < 16 || size > 1024) {
      std::fprintf(stderr, "make_icon: size %s out of range 16..1024\n", argv[i + 1]);
      return 2;
    }
    QImage icon(size, size, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath face;
    face.addRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 8.0, size / 8.0);
    p.fillPath(face, QColor(240, 240, 240));
    p.setPen(QColor(160, 160, 160));
    p.drawPath(face);
    const int inner = size * 50 / 64;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect((size - inner) / 2, (size - inner) / 2, inner, inner), lines);
    p.end();
    if (!icon.save(argv[i], "PNG")) {
      std::fprintf(stderr, "make_icon: cannot write %s\n", argv[i]);
      return 1;
    }
  }
  return 0;
}
