/*
 * Checks windows by the cells, attributes and cursor they leave on the screen. A window opened at
 * (row, col) with a width and height also draws a frame around them, so it covers two more rows
 * and columns and its interior starts one cell in. Windows form a stack: each new one covers what
 * is there, and closing the top one must bring those cells back. The fixture paints the screen
 * first, so a cell wrongly drawn or restored shows up.
 */
#include <gtest/gtest.h>

#include "tests/support/test_runtime.h"

#include <string>

#include "pc/term/video.h"
#include "window/window.h"

namespace {
// A fresh colour screen filled with a pattern, and no windows left open.
struct WindowTest : ::testing::Test {
    TestRuntime test;
    Runtime& rt = test.rt;
    void SetUp() override {
        // Neighbouring cells differ in both directions, so a restore that is off by one cell is
        // caught. The attribute 0x1E is one that no window here uses.
        for (int r = 0; r < VIDEO_ROWS; ++r)
            for (int c = 0; c < VIDEO_COLS; ++c) rt.video.put(r, c, uint8_t('a' + (r + c) % 26), 0x1E);
        // A known place for the cursor, which the sync test expects to find unchanged.
        rt.video.set_cursor(12, 34);
    }
    void TearDown() override {
        while (wn_top(rt.windows)) wn_close(wn_top(rt.windows));
    }
};

// Reads characters only; attributes are checked apart from this.
std::string row_text(Runtime& rt, int row, int col, int len) {
    std::string s;
    for (int i = 0; i < len; ++i) s += char(rt.video.get(row, col + i).ch);
    return s;
}
}  // namespace

TEST_F(WindowTest, OpenDrawsDoubleFrameAndBlankInterior) {
    // The cell just right of the frame, kept to show that opening doesn't draw past its edge.
    VideoCell outside = rt.video.get(2, 15);
    // Width 10 and height 4 at (2, 3): the frame runs over rows 2 to 7 and columns 3 to 14, the
    // interior over rows 3 to 6 and columns 4 to 13.
    wcb* w = wn_open(rt.windows, 800, 2, 3, 10, 4, 0x17, 0x1F);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(rt.video.get(2, 3), (VideoCell{0xC9, 0x1F}));
    EXPECT_EQ(rt.video.get(2, 14), (VideoCell{0xBB, 0x1F}));
    EXPECT_EQ(rt.video.get(7, 3), (VideoCell{0xC8, 0x1F}));
    EXPECT_EQ(rt.video.get(7, 14), (VideoCell{0xBC, 0x1F}));
    EXPECT_EQ(rt.video.get(2, 8), (VideoCell{0xCD, 0x1F}));
    EXPECT_EQ(rt.video.get(7, 13), (VideoCell{0xCD, 0x1F}));
    EXPECT_EQ(rt.video.get(3, 3), (VideoCell{0xBA, 0x1F}));
    EXPECT_EQ(rt.video.get(6, 14), (VideoCell{0xBA, 0x1F}));
    for (int r = 3; r <= 6; ++r)
        for (int c = 4; c <= 13; ++c) EXPECT_EQ(rt.video.get(r, c), (VideoCell{' ', 0x17}));
    EXPECT_EQ(rt.video.get(2, 15), outside);
    EXPECT_EQ(rt.video.get(8, 3).attr, 0x1E);
    // The text cursor counts from the interior's corner, not the screen's.
    EXPECT_EQ(w->cur_row, 0);
    EXPECT_EQ(w->cur_col, 0);
}

TEST_F(WindowTest, ClosingStackedWindowsRestoresCellsAndCursor) {
    VideoScreen before = rt.video.screen();
    wcb* a = wn_open(rt.windows, 800, 1, 1, 30, 10, 0x17, 0x1F);
    wn_printf(a, "under the second window");
    rt.video.set_cursor(3, 4);
    VideoScreen with_a = rt.video.screen();
    // Overlaps the first window in rows 5 to 12 and columns 10 to 32 and the pattern elsewhere, so
    // closing it has to bring back both.
    wcb* b = wn_open(rt.windows, 800, 5, 10, 40, 8, 0x74, 0x74);
    wn_printf(b, "on top");
    rt.video.set_cursor(20, 20);

    EXPECT_EQ(wn_top(rt.windows), b);
    EXPECT_EQ(b->below, a);
    // Top first: each window's saved cells are right only once those above it are gone.
    wn_close(b);
    EXPECT_TRUE(video_same_cells(rt.video.screen(), with_a));
    EXPECT_EQ(wn_top(rt.windows), a);
    wn_close(a);
    EXPECT_TRUE(video_same_cells(rt.video.screen(), before));
    EXPECT_EQ(wn_top(rt.windows), nullptr);
}

TEST_F(WindowTest, InitAndExitGiveBackTheWholeScreen) {
    VideoScreen before = rt.video.screen();
    wn_init(rt.windows);
    wcb* w = wn_open(rt.windows, 800, 0, 0, 78, 23, 0x17, 0x1F);
    wn_printf(w, "hello");
    wn_close(w);
    // Written after the window closed, so only wn_exit can undo it.
    rt.video.put(24, 79, 'Z', 0x4F);
    rt.video.set_cursor(0, 0);
    wn_exit(rt.windows);
    EXPECT_TRUE(video_same_cells(rt.video.screen(), before));
}

TEST_F(WindowTest, TitleIsCentredOnTheTopFrame) {
    wcb* w = wn_open(rt.windows, 800, 0, 0, 78, 23, 0x17, 0x1F);
    const char* title = " VELTRA Version 1.03 ";
    wn_titla(w, title, 0x1F);
    // 21 characters on an 80-column frame start at 40 - 10 = 30 and end at 50, so 29 and 51 still
    // show the frame.
    EXPECT_EQ(row_text(rt, 0, 30, 21), title);
    EXPECT_EQ(rt.video.get(0, 29).ch, 0xCD);
    EXPECT_EQ(rt.video.get(0, 51).ch, 0xCD);

    wcb* p = wn_open(rt.windows, 800, 19, 9, 60, 3, 0x74, 0x74);
    wn_titla(p, "AB", 0xF4);  // col 9 + 62/2 - 1
    EXPECT_EQ(rt.video.get(19, 39), (VideoCell{'A', 0xF4}));
    EXPECT_EQ(rt.video.get(19, 40), (VideoCell{'B', 0xF4}));
}

// Output in a window 5 wide and 2 high at the screen's corner; the interior starts at (1, 1).
struct PrintCase {
    const char* text;
    const char* row0;
    const char* row1;
    unsigned bells;
    // The column can be 5, one past the last cell: the line is full, and further characters are
    // dropped until a line end or a return.
    int cur_row, cur_col;
};

TEST_F(WindowTest, PrintfClipsWrapsNothingAndScrolls) {
    // With two rows, the second line end in "a\nb\nc" comes on the last row and scrolls: b moves
    // up to row 0 and c lands on row 1. A return goes back to column 0 without clearing, so
    // "abc\rX" leaves "Xbc". Bell bytes ring but take no cell.
    const PrintCase cases[] = {
        {"abcdefg", "abcde", "     ", 0, 0, 5},
        {"abcdefg\nh", "abcde", "h    ", 0, 1, 1},
        {"ab\ncd", "ab   ", "cd   ", 0, 1, 2},
        {"a\nb\nc", "b    ", "c    ", 0, 1, 1},
        {"a\nb\n", "b    ", "     ", 0, 1, 0},
        {"abc\rX", "Xbc  ", "     ", 0, 0, 1},
        {"a\x07" "b\x07", "ab   ", "     ", 2, 0, 2},
        {"\xB0\xDB", "\xB0\xDB   ", "     ", 0, 0, 2},
    };
    for (const PrintCase& c : cases) {
        SCOPED_TRACE(c.text);
        // The bell count is compared as a total, so each case has to start from zero.
        rt.video.reset();
        wcb* w = wn_open(rt.windows, 800, 0, 0, 5, 2, 0x17, 0x1F);
        wn_printf(w, "%s", c.text);
        EXPECT_EQ(row_text(rt, 1, 1, 5), c.row0);
        EXPECT_EQ(row_text(rt, 2, 1, 5), c.row1);
        EXPECT_EQ(rt.video.get(1, 6).ch, 0xBA);  // the right frame survives
        EXPECT_EQ(rt.video.get(3, 1).ch, 0xCD);  // and the bottom one
        // A row scrolled in must have the window's attribute too.
        EXPECT_EQ(rt.video.get(2, 1).attr, 0x17);
        EXPECT_EQ(rt.video.bell_count(), c.bells);
        EXPECT_EQ(w->cur_row, c.cur_row);
        EXPECT_EQ(w->cur_col, c.cur_col);
        wn_close(w);
    }
}

TEST_F(WindowTest, PrintfFormatsAndCutsAt255) {
    wcb* w = wn_open(rt.windows, 800, 0, 0, 78, 23, 0x17, 0x1F);
    wn_printf(w, "100%% done");  // a fixed text as the format: %% shows one %
    wn_locate(w, 1, 0);
    wn_printf(w, "%d of %s", 3, "4");
    EXPECT_EQ(row_text(rt, 1, 1, 10), "100% done ");
    EXPECT_EQ(row_text(rt, 2, 1, 7), "3 of 4 ");

    // 300 characters: four lines of 70 and a line end each, then more; character 256
    // would be column 42 of the fourth line.
    std::string text;
    // Each line is 71 characters with its end, so three take 213 and a cut at 255 leaves 42 of the
    // d line.
    for (int line = 0; line < 4; ++line) text += std::string(70, char('a' + line)) + '\n';
    text += std::string(16, 'e');
    ASSERT_EQ(text.size(), 300u);
    wn_clr(w);
    wn_printf(w, "%s", text.c_str());
    // One cell more than the 42, to show that the text stops there.
    EXPECT_EQ(row_text(rt, 4, 1, 43), std::string(42, 'd') + ' ');
    EXPECT_EQ(row_text(rt, 5, 1, 1), " ");
    EXPECT_EQ(w->cur_row, 3);
    EXPECT_EQ(w->cur_col, 42);
}

TEST_F(WindowTest, MonochromeMapsEveryAttributeGiven) {
    // Set before any window opens, since the attributes are expected already mapped in the cells
    // drawn.
    rt.video.set_mode(7);
    wcb* w = wn_open(rt.windows, 800, 19, 9, 60, 3, 0x74, 0x74);
    wn_titla(w, "T", 0xF4);
    EXPECT_EQ(rt.video.get(19, 9).attr, 0x70);   // light grey background: reverse video
    EXPECT_EQ(rt.video.get(20, 10).attr, 0x70);
    // 0xF4 is 0x74 with the blink bit 0x80 added; the mapping turns 0x74 into 0x70 and keeps the
    // bit, which gives 0xF0.
    EXPECT_EQ(rt.video.get(19, 40), (VideoCell{'T', 0xF0}));  // blink kept
    wcb* m = wn_open(rt.windows, 800, 0, 0, 10, 2, 0x17, 0x1F);
    EXPECT_EQ(rt.video.get(1, 1).attr, 0x07);    // any other background: normal
    EXPECT_EQ(rt.video.get(0, 0).attr, 0x0F);    // intensity kept
    wn_printf(m, "x");
    EXPECT_EQ(rt.video.get(1, 1), (VideoCell{'x', 0x07}));
}

TEST_F(WindowTest, FailedOpenGivesNullAndDrawsNothing) {
    wcb* a = wn_open(rt.windows, 800, 0, 0, 78, 23, 0x17, 0x1F);
    VideoScreen before = rt.video.screen();
    // Makes just the next open fail; the last open below shows that the count is used up.
    test.fail_opens = 1;
    EXPECT_EQ(wn_open(rt.windows, 800, 19, 9, 60, 3, 0x74, 0x74), nullptr);
    EXPECT_TRUE(video_same_cells(rt.video.screen(), before));
    EXPECT_EQ(wn_top(rt.windows), a);
    wcb* b = wn_open(rt.windows, 800, 19, 9, 60, 3, 0x74, 0x74);  // only the one failed
    EXPECT_NE(b, nullptr);
}

TEST_F(WindowTest, SyncPutsTheHardwareCursorAtTheTextCursor) {
    wcb* w = wn_open(rt.windows, 800, 19, 9, 60, 3, 0x74, 0x74);
    // Moves only the window's own text cursor.
    wn_locate(w, 1, 4);
    EXPECT_EQ(rt.video.cursor_row(), 12);  // not following yet
    EXPECT_EQ(rt.video.cursor_col(), 34);
    wn_sync(w, 1);
    // The interior starts at (20, 10), so text position (1, 4) is screen (21, 14).
    EXPECT_EQ(rt.video.cursor_row(), 21);
    EXPECT_EQ(rt.video.cursor_col(), 14);
    wn_printf(w, "abc");
    EXPECT_EQ(rt.video.cursor_col(), 17);
    // Row 22 is the last interior row, so the cursor moves down without a scroll.
    wn_printf(w, "\n");
    EXPECT_EQ(rt.video.cursor_row(), 22);
    EXPECT_EQ(rt.video.cursor_col(), 10);
    wn_clr(w);
    EXPECT_EQ(rt.video.cursor_row(), 20);
    EXPECT_EQ(rt.video.cursor_col(), 10);
    EXPECT_EQ(rt.video.get(22, 10), (VideoCell{' ', 0x74}));
}

TEST_F(WindowTest, CursorIsHiddenUnderAWindowThatDoesNotFollowIt) {
    ASSERT_TRUE(rt.video.cursor_visible());
    wcb* followed = wn_open(rt.windows, 800, 0, 0, 78, 23, 0x17, 0x1F);
    EXPECT_FALSE(rt.video.cursor_visible());  // until the window follows the cursor
    wn_sync(followed, 1);
    EXPECT_TRUE(rt.video.cursor_visible());
    wcb* unfollowed = wn_open(rt.windows, 800, 19, 9, 60, 3, 0x74, 0x74);
    EXPECT_FALSE(rt.video.cursor_visible());
    wn_close(unfollowed);
    // The window now on top is synced, so the cursor shows again.
    EXPECT_TRUE(rt.video.cursor_visible());
    wn_close(followed);
    EXPECT_TRUE(rt.video.cursor_visible());
}
