// Video mode, cursor placement and blanking on display page 0. Every blanked cell
// becomes a space in attribute 7; nothing checks its arguments.
#include "screen/screen.h"

#include <unistd.h>

#include "pc/process/tty.h"
#include "pc/term/console.h"
#include "pc/term/display.h"
#include "pc/term/video.h"
#include "screen/runtime.h"

namespace {
constexpr uint8_t BLANK = 7;
constexpr int LAST_ROW = VIDEO_ROWS - 1, LAST_COL = VIDEO_COLS - 1;
}  // namespace

uint8_t get_monitor_type(Runtime& rt) { return rt.video.mode(); }

void set_monitor_type(Runtime& rt, uint8_t video_mode) { rt.video.set_mode(video_mode); }

uint8_t init_video(Runtime& rt) {
    uint8_t mode = get_monitor_type(rt);
    switch (mode) {
        case 0:
        case 1:  // 40 columns: the 80-column mode of the same kind
            mode = uint8_t(mode + 2);
            set_monitor_type(rt, mode);
            break;
        case 2:
        case 3:
        case 7:
            break;
        default:  // graphics: colour text, but report what was found
            set_monitor_type(rt, 3);
            break;
    }
    return mode;
}

void clear_screen(Runtime& rt) { rt.video.scroll_up(0, 0, 0, LAST_ROW, LAST_COL, BLANK); }

void pos_cursor(Runtime& rt, signed char row, signed char column) { rt.video.set_cursor(row, column); }

void pos_cursor_clear(Runtime& rt, signed char row, signed char column) {
    rt.video.set_cursor(row, column);
    rt.video.scroll_up(0, row, column, row, LAST_COL, BLANK);
}

void clear_below(Runtime& rt, signed char row) { rt.video.scroll_up(0, row, 0, LAST_ROW, LAST_COL, BLANK); }

void clear_current_line(Runtime& rt) {
    int row = rt.video.cursor_row(), col = rt.video.cursor_col();
    rt.video.scroll_up(0, row, col, row, LAST_COL, BLANK);
    // On a console line that the terminal itself shows, this is an erase to the end
    // of the line, not a take-over of the whole screen.
    rt.display.passthrough_erase_line();
}

void clear_console_line(Runtime& rt) {
    if (rt.console.is_screen(STDERR_FILENO) || (isatty(STDERR_FILENO) == 1 && !rt.tty.forgone())) {
        rt.console.puts(STDERR_FILENO, "\r");
        clear_current_line(rt);
    } else {
        // A file or a pipe can't take a line back (nor a run told not to use the
        // terminal's screen): the text so far keeps a line of its own.
        rt.console.puts(STDERR_FILENO, "\n");
    }
}
