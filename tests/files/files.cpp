#include "tests/files/files.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QWidget>
#include <QtTest/QTest>

#include "cases/files.h"
#include "tests/window/polygon.h"

namespace testfiles {

namespace {

// Copies the pixels, because a pointer into the bitmap would show later drawing and make before
// and after the same. The cast comes first so that the product is computed as size_t.
std::vector<std::uint32_t> pixelsof(const graphics::TBitmap& b) {
  const std::uint32_t* p = b.Bits();
  return std::vector<std::uint32_t>(p, p + static_cast<std::size_t>(b.Width()) * b.Height());
}

}  // namespace

WindowState capture() {
  WindowState s;
  for (int i = 1; i <= poly_unit::maxpoints; ++i) {
    s.listslots.push_back(poly_unit::pointlist[i]);
    s.saved.push_back(Unit1::savedpoints[i]);
  }
  s.count = poly_unit::pointcount;
  s.savedcount = Unit1::savedcount;
  forms::TStringGrid* g = Form1->pointsgrid;
  // Row by row: a mismatch at index n is row n / ColCount(), column n % ColCount().
  for (int r = 0; r < g->RowCount(); ++r)
    for (int c = 0; c < g->ColCount(); ++c) s.cells.push_back(g->Cells(c, r));
  s.col = g->Col();
  s.row = g->Row();
  s.base = pixelsof(*Unit1::basebmp);
  s.view = pixelsof(*Unit1::viewbmp);
  s.screen = pixelsof(Form1->PaintBox1->Surface());
  s.editmode = Unit1::editmode;
  s.file = Unit1::currentfile;
  return s;
}

void expectsame(const WindowState& a, const WindowState& b) {
  // Compared by bits, since == on floats takes -0 for 0.
  EXPECT_TRUE(testpolygon::samebits(a.listslots, b.listslots)) << "the point list's listslots changed";
  EXPECT_EQ(a.count, b.count);
  EXPECT_TRUE(testpolygon::samebits(a.saved, b.saved)) << "the snapshot's listslots changed";
  EXPECT_EQ(a.savedcount, b.savedcount);
  EXPECT_EQ(a.cells, b.cells);
  EXPECT_EQ(a.col, b.col);
  EXPECT_EQ(a.row, b.row);
  // EXPECT_TRUE rather than EXPECT_EQ, which would print the pixel vectors on a mismatch.
  EXPECT_TRUE(a.base == b.base) << "the base layer changed";
  EXPECT_TRUE(a.view == b.view) << "the view layer changed";
  EXPECT_TRUE(a.screen == b.screen) << "the drawing area's screen changed";
  EXPECT_EQ(a.editmode, b.editmode);
  EXPECT_EQ(a.file, b.file);
}

void fillslots(const std::vector<fpoint>& pts, std::uint8_t count) {
  for (int i = 1; i <= poly_unit::maxpoints; ++i) {
    const std::size_t k = static_cast<std::size_t>(i) - 1;
    // Past the list: a different value in every slot, one the drawing can
    // show (the plot of an empty list draws slot 1).
    const float f = static_cast<float>(i);
    // With five points, slot 6 gets (5.75, -3.375) and slot 40 gets (10, -5.5); the steps are
    // exact in single precision.
    poly_unit::pointlist[i] = k < pts.size() ? pts[k] : fpoint{5.0f + 0.125f * f, -3.0f - 0.0625f * f};
  }
  // Neither plot nor table is updated here; a test can leave the table showing an older list.
  poly_unit::pointcount = count;
}

void FilesTest::SetUp() {
  WindowTest::SetUp();
  ASSERT_FALSE(dir.empty());
  forms::SetAskFileName([this](forms::TForm*, forms::TFileDialogKind kind, const std::string& title,
                               const std::string& folder) {
    asked.push_back({kind, title, folder});
    // With nothing queued the dialog counts as cancelled, yet the question is already recorded.
    if (answers.empty()) return std::string();
    const std::string a = answers.front();
    answers.erase(answers.begin());
    return a;
  });
  forms::SetAskSaveChanges([this](forms::TForm*, const std::string& title, const std::string& text) {
    changesasked.push_back(title + ": " + text);
    return forms::TSaveAnswer::saDiscard;
  });
}

void FilesTest::TearDown() {
  // The callbacks hold this fixture's address, so they must go before it is destroyed.
  forms::SetAskFileName(nullptr);
  forms::SetAskSaveChanges(nullptr);
  cases::setwritefunction(nullptr);
  WindowTest::TearDown();
}

void FilesTest::ctrl(forms::TControl* focus, Qt::Key k, bool shift) {
  QWidget* w = focus ? focus->Widget() : Form1->Widget();
  Form1->Widget()->activateWindow();
  w->setFocus(Qt::OtherFocusReason);
  // A failure here returns from ctrl() alone: no key is sent, but the calling test runs on.
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form1->Widget()));
  QTest::keyClick(w, k, shift ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
  pump();
}

std::string FilesTest::clipboard() { return QGuiApplication::clipboard()->text().toStdString(); }

void FilesTest::setclipboard(const std::string& text) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

void FilesTest::writefile(const std::string& path, const std::string& text) { testsupport::put(path, text); }

std::string FilesTest::readfile(const std::string& path) { return testsupport::slurp(path); }

}  // namespace testfiles
