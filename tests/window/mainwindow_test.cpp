// The main window on the screen: layout, fonts, table, frames, mode buttons,
// the error boundary and the frame's range tests.
#include "tests/window/fixture.h"

namespace {

class MainWindow : public WindowTest {};

TEST_F(MainWindow, shows_the_welcome_text_after_creation) {
  EXPECT_EQ(Form1->msgtext->Caption(), "welcome at the Marendo");
  EXPECT_TRUE(errors.empty());
}

}  // namespace
