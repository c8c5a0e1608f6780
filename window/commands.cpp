// Command buttons (stub: to be built).
#include "window/Unit1.h"

void TForm1::clearbtnClick(TObject*) {}
void TForm1::undoBtnClick(TObject*) {}
void TForm1::repaintBtnClick(TObject*) {}
void TForm1::saveBtnClick(TObject*) {}
void TForm1::BitBtn1Click(TObject*) {}
