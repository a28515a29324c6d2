/*
 * Keeps one text screen in memory and bounds every request to it: cell access outside the grid is
 * ignored, cursor positions are clamped and scroll rectangles are clipped. A mode change is built
 * from scroll_up and set_cursor, so it leaves cursor visibility and the bell count alone. Changes
 * made through these methods advance generation_, while an ignored request leaves it as it was.
 */
#include "pc/term/video.h"

#include <algorithm>

namespace {
bool video_inside(int row, int col) { return row >= 0 && row < VIDEO_ROWS && col >= 0 && col < VIDEO_COLS; }
}  // namespace

void Video::set_mode(uint8_t mode) {
    mode_ = mode;
    scroll_up(0, 0, 0, VIDEO_ROWS - 1, VIDEO_COLS - 1, VIDEO_BLANK_ATTR);
    set_cursor(0, 0);
}

void Video::put(int row, int col, uint8_t ch, uint8_t attr) {
    if (!video_inside(row, col)) return;
    screen_.cells[row][col] = VideoCell{ch, attr};
    ++generation_;
}

VideoCell Video::get(int row, int col) const {
    if (!video_inside(row, col)) return VideoCell{};
    return screen_.cells[row][col];
}

void Video::set_cursor(int row, int col) {
    screen_.cursor_row = std::clamp(row, 0, VIDEO_ROWS - 1);
    screen_.cursor_col = std::clamp(col, 0, VIDEO_COLS - 1);
    ++generation_;
}

void Video::show_cursor(bool visible) {
    screen_.cursor_visible = visible;
    ++generation_;
}

void Video::scroll_up(int lines, int top, int left, int bottom, int right, uint8_t attr) {
    top = std::max(top, 0);
    left = std::max(left, 0);
    bottom = std::min(bottom, VIDEO_ROWS - 1);
    right = std::min(right, VIDEO_COLS - 1);
    if (top > bottom || left > right) return;
    int height = bottom - top + 1;
    if (lines <= 0 || lines > height) lines = height;
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            int from = r + lines;
            screen_.cells[r][c] = from <= bottom ? screen_.cells[from][c] : VideoCell{' ', attr};
        }
    }
    ++generation_;
}

void Video::bell() {
    ++bells_;
    ++generation_;
}

void Video::assign(const VideoScreen& screen) {
    screen_ = screen;
    ++generation_;
}

void Video::reset() {
    screen_ = VideoScreen{};
    mode_ = 3;
    bells_ = 0;
    // The count goes on instead of restarting, so a reader comparing generations sees the reset as
    // a change.
    ++generation_;
}

// Cursor visibility is not compared: screens differing only in that count as the same.
bool video_same_cells(const VideoScreen& a, const VideoScreen& b) {
    for (int r = 0; r < VIDEO_ROWS; ++r)
        for (int c = 0; c < VIDEO_COLS; ++c)
            if (!(a.cells[r][c] == b.cells[r][c])) return false;
    return a.cursor_row == b.cursor_row && a.cursor_col == b.cursor_col;
}
