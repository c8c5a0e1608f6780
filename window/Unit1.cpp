// The main window: layout, creation, destruction, paint, frames, mode
// buttons and the message line (stub: to be built).
#include "window/Unit1.h"

TForm1* Form1 = nullptr;

namespace Unit1 {
std::uint8_t editmode = 0;
void drawframe(forms::TControl*, TColor, TColor, std::uint8_t) {}
void setmsg(const std::string&) {}
void resetstate() {}
}  // namespace Unit1

TForm1::TForm1() = default;
void TForm1::FormPaint(TObject*) {}
void TForm1::FormCreate(TObject*) {}
void TForm1::FormDestroy(TObject*) {}
void TForm1::drawbtnClick(TObject*) {}
void TForm1::modifyBtnClick(TObject*) {}
