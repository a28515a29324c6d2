#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "pc/term/console.h"
#include "pc/term/video.h"

namespace {
struct ConsoleScreen : testing::Test {
    void SetUp() override {
        video_reset();
        console_force_screen(true);
    }
    void TearDown() override { console_force_screen(false); }
};

std::string row_text(int row, int from, int count) {
    std::string text;
    for (int c = from; c < from + count; ++c) text += char(video_get(row, c).ch);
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
        video_reset();
        for (int col = 0; col < VIDEO_COLS; ++col) video_put(c.row, col, '#', 0x07);
        video_set_cursor(c.row, c.col);
        console_write(1, c.text.data(), c.text.size());
        EXPECT_EQ(video_cursor_row(), c.want_row);
        EXPECT_EQ(video_cursor_col(), c.want_col);
        EXPECT_EQ(row_text(c.row, 0, 10), c.want_row_text);
    }
    // The wrap case put its last letter on the next row.
    EXPECT_EQ(row_text(3, 78, 2), "uv");
    EXPECT_EQ(video_get(4, 0).ch, 'w');
}

TEST_F(ConsoleScreen, CharactersKeepTheCellAttribute) {
    video_put(0, 0, ' ', 0x1F);
    console_puts(2, "Z!");
    EXPECT_EQ(video_get(0, 0), (VideoCell{'Z', 0x1F}));
    EXPECT_EQ(video_get(0, 1), (VideoCell{'!', 0x07}));
}

TEST_F(ConsoleScreen, BellCountsAndWritesNothing) {
    unsigned before = video_bell_count();
    console_puts(1, "\a\a");
    EXPECT_EQ(video_bell_count(), before + 2);
    EXPECT_EQ(video_get(0, 0), VideoCell{});
    EXPECT_EQ(video_cursor_col(), 0);
}

TEST_F(ConsoleScreen, LineEndOnTheLastRowScrollsEverythingUp) {
    for (int r = 0; r < VIDEO_ROWS; ++r) video_put(r, 0, uint8_t('a' + r), 0x1E);
    video_set_cursor(24, 1);
    console_puts(1, "end\nnext");
    EXPECT_EQ(video_get(0, 0).ch, 'b');
    EXPECT_EQ(video_get(22, 0).ch, 'x');
    EXPECT_EQ(row_text(23, 0, 4), "yend");
    EXPECT_EQ(row_text(24, 0, 5), "next ");
    EXPECT_EQ(video_get(24, 4), VideoCell{});  // the new row is blank in attribute 7
    EXPECT_EQ(video_cursor_row(), 24);
    EXPECT_EQ(video_cursor_col(), 4);
}

TEST_F(ConsoleScreen, OtherStreamsGetTheBytesAndLeaveTheModel) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string text = "line\r\n\ttab\a";
    console_write(fds[1], text.data(), text.size());
    close(fds[1]);
    char got[64] = {};
    ssize_t n = read(fds[0], got, sizeof got);
    close(fds[0]);
    EXPECT_EQ(std::string(got, size_t(std::max<ssize_t>(n, 0))), text);
    EXPECT_EQ(video_get(0, 0), VideoCell{});
    EXPECT_EQ(video_bell_count(), 0u);
    EXPECT_FALSE(console_is_screen(fds[1]));
}

TEST(Console, WithoutATerminalStreamsAreNotTheScreen) {
    // Unit tests run without a display: text on 1 and 2 never reaches the model.
    if (isatty(1) || isatty(2)) GTEST_SKIP() << "run from a terminal";
    EXPECT_FALSE(console_is_screen(1));
    EXPECT_FALSE(console_is_screen(2));
}
