#include "pc/term/video.h"

#include <algorithm>

namespace {
VideoScreen g_screen;
uint8_t g_mode = 3;
unsigned g_bells = 0;
unsigned long g_generation = 0;

bool video_inside(int row, int col) {
    return row >= 0 && row < VIDEO_ROWS && col >= 0 && col < VIDEO_COLS;
}
}  // namespace

VideoScreen& video_screen() { return g_screen; }

uint8_t video_get_mode() { return g_mode; }

void video_set_mode(uint8_t mode) {
    g_mode = mode;
    video_scroll_up(0, 0, 0, VIDEO_ROWS - 1, VIDEO_COLS - 1, VIDEO_BLANK_ATTR);
    video_set_cursor(0, 0);
}

void video_put(int row, int col, uint8_t ch, uint8_t attr) {
    if (!video_inside(row, col)) return;
    g_screen.cells[row][col] = VideoCell{ch, attr};
    ++g_generation;
}

VideoCell video_get(int row, int col) {
    if (!video_inside(row, col)) return VideoCell{};
    return g_screen.cells[row][col];
}

void video_set_cursor(int row, int col) {
    g_screen.cursor_row = std::clamp(row, 0, VIDEO_ROWS - 1);
    g_screen.cursor_col = std::clamp(col, 0, VIDEO_COLS - 1);
    ++g_generation;
}

int video_cursor_row() { return g_screen.cursor_row; }
int video_cursor_col() { return g_screen.cursor_col; }

void video_show_cursor(bool visible) {
    g_screen.cursor_visible = visible;
    ++g_generation;
}

bool video_cursor_visible() { return g_screen.cursor_visible; }

void video_scroll_up(int lines, int top, int left, int bottom, int right, uint8_t attr) {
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
            g_screen.cells[r][c] = from <= bottom ? g_screen.cells[from][c] : VideoCell{' ', attr};
        }
    }
    ++g_generation;
}

void video_bell() {
    ++g_bells;
    ++g_generation;
}

unsigned video_bell_count() { return g_bells; }

unsigned long video_generation() { return g_generation; }

void video_reset() {
    g_screen = VideoScreen{};
    g_mode = 3;
    g_bells = 0;
    ++g_generation;
}

bool video_same_cells(const VideoScreen& a, const VideoScreen& b) {
    for (int r = 0; r < VIDEO_ROWS; ++r)
        for (int c = 0; c < VIDEO_COLS; ++c)
            if (!(a.cells[r][c] == b.cells[r][c])) return false;
    return a.cursor_row == b.cursor_row && a.cursor_col == b.cursor_col;
}
