// Formatted output at a window's text cursor: clipped at the right frame, line ends
// scroll the interior, the bell sounds instead of being drawn.
#include <cstdarg>
#include <string>

#include "pc/term/text_format.h"
#include "window/internal.h"

namespace {
constexpr int WN_PRINTF_MAX = 255;

void wn_newline(wcb* wn) {
    wn->cur_col = 0;
    if (++wn->cur_row < wn->height) return;
    wn->cur_row = wn->height - 1;
    wn->kit->video.scroll_up(1, wn->row + 1, wn->col + 1, wn->row + wn->height, wn->col + wn->width, wn->wattr);
}
}  // namespace

void wn_printf(wcb* wn, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = text_vformat(WN_PRINTF_MAX, format, args);
    va_end(args);

    for (char byte : text) {
        uint8_t ch = uint8_t(byte);
        if (ch == '\n') {
            wn_newline(wn);
        } else if (ch == '\r') {
            wn->cur_col = 0;
        } else if (ch == 7) {
            wn->kit->video.bell();
        } else if (wn->cur_col < wn->width) {
            wn_put_interior(wn, wn->cur_row, wn->cur_col, ch, wn->wattr);
            ++wn->cur_col;
        }
        // else: on or past the right frame, dropped; the cursor stays clamped there
    }
    wn_follow(wn);
}
