// veltra's message windows as words: the line a window gives without a screen, and
// when it is written.
#include <gtest/gtest.h>

#include <string>

#include "stripper/message_window.h"
#include "tests/support/fd_capture.h"
#include "tests/support/veltra_screen.h"

using namespace veltra;

namespace {

class MessageWindowLine : public VeltraScreen {
protected:
    // Without a screen: the console is no longer taken for one.
    void no_screen() { keys.test.console_screen = false; }
};

TEST_F(MessageWindowLine, BlanksCloseUpAndControlBytesShowAsQuestionMarks) {
    MessageWindow wn(rt, " FATAL ERROR ");
    ASSERT_TRUE(wn.opened());
    wn.text(1, 0, "   Unexpected End of File.  Expecting \"");
    wn.text("%%\" file delimiter");
    wn.text(2, 0, "     ");
    wn.value("a\x1b[2J\tb .nc ");
    EXPECT_EQ(wn.line(), "Unexpected End of File. Expecting \"%\" file delimiter a?[2J b .nc");
    // The screen shows the same fixed text, one '%' for the stored "%%".
    EXPECT_EQ(screen_text(rt.video.screen(), 21, 10, 56), "   Unexpected End of File.  Expecting \"%\" file delimiter");
}

TEST_F(MessageWindowLine, WithoutAScreenEachWindowIsToldOnceOnStandardError) {
    no_screen();
    FdCapture err(2);
    {
        MessageWindow wn(rt, " WARNING ");
        wn.text(0, 0, "              Source file ");
        wn.value("gone.nc");
        wn.text(" does not exist.");
        wn.tell();
        wn.text(1, 0, "         (N)ew Source filename or (A)bort program:  (N) ");
        wn.tell();  // told already: the prompt adds nothing
    }
    {
        MessageWindow wn(rt, " WARNING ");  // told when it closes
        wn.text(1, 5, "The Source and Target file names MUST be different!");
        wn.text(2, 18, "Renaming the Target file.");
    }
    {
        MessageWindow wn(rt, " PRINTER ERROR ", false);  // cleared for a Retry: told again
        wn.text(0, 9, "LPT1 I/O error reported.");
        wn.tell();
        wn.clear();
        wn.tell();  // nothing written since the clear: no empty line
        wn.text(0, 9, "LPT1 reported out of paper.");
        wn.tell();
    }
    EXPECT_EQ(err.text(),
              "veltra: Source file gone.nc does not exist.\n"
              "veltra: The Source and Target file names MUST be different! Renaming the Target file.\n"
              "veltra: LPT1 I/O error reported.\n"
              "veltra: LPT1 reported out of paper.\n");
}

TEST_F(MessageWindowLine, WithAScreenNothingIsToldAndAKeptLineWaitsForTheEnd) {
    FdCapture err(2);
    {
        MessageWindow wn(rt, " FATAL ERROR ");
        wn.text(1, 0, "              VELTRA unable to open file ");
        wn.value("part.nc");
        wn.tell();
        wn.keep_for_the_end();
    }
    EXPECT_EQ(err.text(), "");
    keys.test.console_screen = false;  // the screen is given back
    say_kept_message(rt);
    say_kept_message(rt);  // once only
    EXPECT_EQ(err.text(), "veltra: VELTRA unable to open file part.nc\n");
}

}  // namespace
