// Video mode, cursor placement and blanking on display page 0. Every blanked cell
// becomes a space in attribute 7; nothing checks its arguments.
#include "screen/screen.h"

#include "pc/term/display.h"
#include "pc/term/video.h"

namespace {
constexpr uint8_t BLANK = 7;
constexpr int LAST_ROW = VIDEO_ROWS - 1, LAST_COL = VIDEO_COLS - 1;
}  // namespace

uint8_t uchGetMonitorType() { return video_get_mode(); }

void vSetMonitorType(uint8_t uchVideoMode) { video_set_mode(uchVideoMode); }

uint8_t uchInitVideo() {
    uint8_t fchMonitorType = uchGetMonitorType();
    switch (fchMonitorType) {
        case 0:
        case 1:  // 40 columns: the 80-column mode of the same kind
            fchMonitorType = uint8_t(fchMonitorType + 2);
            vSetMonitorType(fchMonitorType);
            break;
        case 2:
        case 3:
        case 7:
            break;
        default:  // graphics: colour text, but report what was found
            vSetMonitorType(3);
            break;
    }
    return fchMonitorType;
}

void vClearScreen() { video_scroll_up(0, 0, 0, LAST_ROW, LAST_COL, BLANK); }

void vPosCursor(signed char chRow, signed char chColumn) { video_set_cursor(chRow, chColumn); }

void vPosCursorClear(signed char chRow, signed char chColumn) {
    video_set_cursor(chRow, chColumn);
    video_scroll_up(0, chRow, chColumn, chRow, LAST_COL, BLANK);
}

void vClearBelow(signed char chRow) { video_scroll_up(0, chRow, 0, LAST_ROW, LAST_COL, BLANK); }

void vClearCurrentLine() {
    int row = video_cursor_row(), col = video_cursor_col();
    video_scroll_up(0, row, col, row, LAST_COL, BLANK);
    // On a console line that the terminal itself shows, this is an erase to the end
    // of the line, not a take-over of the whole screen.
    display_passthrough_erase_line();
}
