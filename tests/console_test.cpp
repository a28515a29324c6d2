/*
 * Checks how text written through the console changes the screen model: cursor moves, attributes,
 * bells and scrolling. The fixture turns console_screen on before a test's body runs, so handles 1
 * and 2 lead to the model, and the tests then read cells and cursor back from it. Any other handle
 * must get the bytes unchanged, and without that switch 1 and 2 are not the screen either.
 */
#include <gtest/gtest.h>

#include "tests/support/test_runtime.h"

#include <string>
#include <unistd.h>

#include "pc/term/console.h"
#include "pc/term/video.h"

namespace {
// GoogleTest builds a new fixture for each test, so a test starts from a fresh model. The
// reference is bound to a part of test, which must therefore be declared first.
struct ConsoleScreen : testing::Test {
    TestRuntime test;
    Runtime& rt = test.rt;
    void SetUp() override { test.console_screen = true; }
};

// Gives the characters only; attributes have to be checked through get().
std::string row_text(Runtime& rt, int row, int from, int count) {
    std::string text;
    for (int c = from; c < from + count; ++c) text += char(rt.video.get(row, c).ch);
    return text;
}
}  // namespace

TEST_F(ConsoleScreen, TeletypeMovesTheCursorAsDosDid) {
    struct Case {
        const char* name;
        int row, col;
        std::string text;
        int want_row, want_col;
        std::string want_row_text;  // the start row from column 0 on, after the write
    };
    // A tab writes blanks up to the next multiple of 8: from 8 it fills 8 to 15, T lands on 16 and
    // the cursor on 17. A backspace moves without erasing and stops at column 0. A line feed alone
    // also returns to column 0.
    const Case cases[] = {
        {"line end", 3, 5, "AB\n", 4, 0, "#####AB###"},
        {"carriage return", 3, 0, "xyz\rQ", 3, 1, "Qyz#######"},
        {"tab from 0", 3, 0, "\t", 3, 8, "        ##"},
        {"tab from 7", 3, 7, "\t", 3, 8, "####### ##"},
        {"tab from 8", 3, 8, "\tT", 3, 17, "########  "},
        {"backspace", 3, 0, "ab\bc", 3, 2, "ac########"},
        {"backspace at 0", 3, 0, "\b\bk", 3, 1, "k#########"},
        {"wrap past 79", 3, 78, "uvw", 4, 1, "##########"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rt.video.reset();
        // The # filling tells a cell that was overwritten with a blank from one that was only
        // passed over.
        for (int col = 0; col < VIDEO_COLS; ++col) rt.video.put(c.row, col, '#', 0x07);
        rt.video.set_cursor(c.row, c.col);
        rt.console.write(1, c.text.data(), c.text.size());
        EXPECT_EQ(rt.video.cursor_row(), c.want_row);
        EXPECT_EQ(rt.video.cursor_col(), c.want_col);
        EXPECT_EQ(row_text(rt, c.row, 0, 10), c.want_row_text);
    }
    // The wrap case put its last letter on the next row.
    EXPECT_EQ(row_text(rt, 3, 78, 2), "uv");
    // Reads what the table's last row left on the model, so the wrap case has to stay last.
    EXPECT_EQ(rt.video.get(4, 0).ch, 'w');
}

TEST_F(ConsoleScreen, CharactersKeepTheCellAttribute) {
    // Only the first cell gets another attribute; Z must keep 0x1F while ! takes the 0x07 already
    // in its cell.
    rt.video.put(0, 0, ' ', 0x1F);
    rt.console.puts(2, "Z!");
    EXPECT_EQ(rt.video.get(0, 0), (VideoCell{'Z', 0x1F}));
    EXPECT_EQ(rt.video.get(0, 1), (VideoCell{'!', 0x07}));
}

TEST_F(ConsoleScreen, BellCountsAndWritesNothing) {
    unsigned before = rt.video.bell_count();
    rt.console.puts(1, "\a\a");
    EXPECT_EQ(rt.video.bell_count(), before + 2);
    EXPECT_EQ(rt.video.get(0, 0), VideoCell{});
    EXPECT_EQ(rt.video.cursor_col(), 0);
}

TEST_F(ConsoleScreen, LineEndOnTheLastRowScrollsEverythingUp) {
    // Rows are lettered a to y. After one scroll b is on top, and y, with "end" typed behind it,
    // has moved from row 24 to 23.
    for (int r = 0; r < VIDEO_ROWS; ++r) rt.video.put(r, 0, uint8_t('a' + r), 0x1E);
    rt.video.set_cursor(24, 1);
    rt.console.puts(1, "end\nnext");
    EXPECT_EQ(rt.video.get(0, 0).ch, 'b');
    EXPECT_EQ(rt.video.get(22, 0).ch, 'x');
    EXPECT_EQ(row_text(rt, 23, 0, 4), "yend");
    EXPECT_EQ(row_text(rt, 24, 0, 5), "next ");
    EXPECT_EQ(rt.video.get(24, 4), VideoCell{});  // the new row is blank in attribute 7
    EXPECT_EQ(rt.video.cursor_row(), 24);
    EXPECT_EQ(rt.video.cursor_col(), 4);
}

TEST_F(ConsoleScreen, OtherStreamsGetTheBytesAndLeaveTheModel) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string text = "line\r\n\ttab\a";
    rt.console.write(fds[1], text.data(), text.size());
    // Closed before reading, so that the read meets an end rather than waiting if nothing was
    // written.
    close(fds[1]);
    char got[64] = {};
    ssize_t n = read(fds[0], got, sizeof got);
    close(fds[0]);
    // A failed read returns -1, which is raised to 0 here so that it does not become a huge
    // length.
    EXPECT_EQ(std::string(got, size_t(std::max<ssize_t>(n, 0))), text);
    EXPECT_EQ(rt.video.get(0, 0), VideoCell{});
    EXPECT_EQ(rt.video.bell_count(), 0u);
    EXPECT_FALSE(rt.console.is_screen(fds[1]));
}

TEST(Console, WithoutATerminalStreamsAreNotTheScreen) {
    TestRuntime test;
    Runtime& rt = test.rt;
    // Unit tests run without a display: text on 1 and 2 never reaches the model.
    if (isatty(1) || isatty(2)) GTEST_SKIP() << "run from a terminal";
    EXPECT_FALSE(rt.console.is_screen(1));
    EXPECT_FALSE(rt.console.is_screen(2));
}
