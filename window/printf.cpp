// Formatted output at a window's text cursor: clipped at the right frame, line ends
// scroll the interior, the bell sounds instead of being drawn.
#include <cstdarg>
#include <cstdio>

#include "window/internal.h"

namespace {
constexpr int WN_PRINTF_MAX = 255;

void wn_newline(wcb* wn) {
    wn->cur_col = 0;
    if (++wn->cur_row < wn->height) return;
    wn->cur_row = wn->height - 1;
    video_scroll_up(1, wn->row + 1, wn->col + 1, wn->row + wn->height, wn->col + wn->width, wn->wattr);
}
}  // namespace

void wn_printf(wcb* wn, const char* format, ...) {
    char text[WN_PRINTF_MAX + 1];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0) return;
    if (n > WN_PRINTF_MAX) n = WN_PRINTF_MAX;

    for (int i = 0; i < n; ++i) {
        uint8_t ch = uint8_t(text[i]);
        if (ch == '\n') {
            wn_newline(wn);
        } else if (ch == '\r') {
            wn->cur_col = 0;
        } else if (ch == 7) {
            video_bell();
        } else if (wn->cur_col < wn->width) {
            wn_put_interior(wn, wn->cur_row, wn->cur_col, ch, wn->wattr);
            ++wn->cur_col;
        }
        // else: on or past the right frame, dropped; the cursor stays clamped there
    }
    wn_follow(wn);
}
