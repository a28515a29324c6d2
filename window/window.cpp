// Window lifecycle: the whole-screen save of wn_init/wn_exit, opening and closing
// windows over saved cells, and the stack of open windows.
#include "window/window.h"

#include <cstring>
#include <new>

#include "pc/term/display.h"
#include "window/internal.h"

namespace {
// Frame size is the interior plus one border cell on each side, so a zero-height window still
// covers two rows. wn_open and wn_close both index the saved cells through these two helpers,
// which keeps their row stride the same.
int frame_rows(const wcb* wn) { return wn->height + 2; }
int frame_cols(const wcb* wn) { return wn->width + 2; }
}  // namespace

// In mode 7, 0x1F has background 1 and intensity set, so it becomes 0x07 | 0x08 = 0x0F; 0x74 has
// background 7 and becomes 0x70. In other modes the attribute passes through unchanged.
uint8_t wn_map_attr(const WindowKit& kit, int attr) {
    uint8_t a = uint8_t(attr);
    if (kit.video.mode() != 7) return a;
    uint8_t kept = a & 0x88;  // blink and intensity survive
    return ((a >> 4) & 0x07) == 0x07 ? uint8_t(0x70 | kept) : uint8_t(0x07 | kept);
}

void wn_put_interior(const wcb* wn, int row, int col, uint8_t ch, uint8_t attr) {
    if (row < 0 || row >= wn->height || col < 0 || col >= wn->width) return;
    wn->kit->video.put(wn->row + 1 + row, wn->col + 1 + col, ch, attr);
}

void wn_follow(const wcb* wn) {
    if (wn->sync) wn->kit->video.set_cursor(wn->row + 1 + wn->cur_row, wn->col + 1 + wn->cur_col);
}

void wn_draw_box(Video& video, int top, int left, int bottom, int right, uint8_t wattr, uint8_t battr) {
    video.put(top, left, 0xC9, battr);
    video.put(top, right, 0xBB, battr);
    video.put(bottom, left, 0xC8, battr);
    video.put(bottom, right, 0xBC, battr);
    for (int c = left + 1; c < right; ++c) {
        video.put(top, c, 0xCD, battr);
        video.put(bottom, c, 0xCD, battr);
    }
    for (int r = top + 1; r < bottom; ++r) {
        video.put(r, left, 0xBA, battr);
        video.put(r, right, 0xBA, battr);
    }
    // A window of zero width or height has no interior, and the corners passed here would then be
    // inverted.
    if (top + 1 <= bottom - 1 && left + 1 <= right - 1)
        video.scroll_up(0, top + 1, left + 1, bottom - 1, right - 1, wattr);
}

int wn_init(WindowKit& kit) {
    // The kit holds one saved screen, so a second wn_init replaces what wn_exit will put back.
    kit.saved_screen_ = kit.video.screen();
    kit.display.enter_alternate();
    return 1;
}

void wn_exit(WindowKit& kit) {
    kit.video.assign(kit.saved_screen_);
    kit.display.leave_alternate();
}

wcb* wn_open(WindowKit& kit, int page, int row, int col, int width, int height, int wattr, int battr) {
    // Tested before anything is allocated or drawn, so a refused open leaves the screen and the
    // window stack as they were.
    if (kit.fails_ && kit.fails_()) return nullptr;
    if (width < 0 || height < 0) return nullptr;
    wcb* wn = new (std::nothrow) wcb;
    if (!wn) return nullptr;
    wn->kit = &kit;
    Video& video = kit.video;
    wn->page = page;
    wn->row = row;
    wn->col = col;
    wn->width = width;
    wn->height = height;
    wn->wattr = wn_map_attr(kit, wattr);
    wn->battr = wn_map_attr(kit, battr);
    wn->saved = new (std::nothrow) VideoCell[size_t(frame_rows(wn)) * size_t(frame_cols(wn))];
    if (!wn->saved) {
        delete wn;
        return nullptr;
    }
    // Cells are copied row by row before wn_explode and wn_draw_box run; later, the copy would
    // hold the new box instead of what it covers.
    for (int r = 0; r < frame_rows(wn); ++r)
        for (int c = 0; c < frame_cols(wn); ++c)
            wn->saved[r * frame_cols(wn) + c] = video.get(row + r, col + c);
    // Cursor state is read before show_cursor(false) below, so closing brings back the earlier
    // visibility.
    wn->saved_cursor_row = video.cursor_row();
    wn->saved_cursor_col = video.cursor_col();
    wn->saved_cursor_visible = video.cursor_visible();

    wn_explode(wn);
    wn_draw_box(video, row, col, row + height + 1, col + width + 1, wn->wattr, wn->battr);
    wn->below = kit.top_;
    kit.top_ = wn;
    // The cursor is shown again only for a window that follows it (wn_sync).
    video.show_cursor(false);
    return wn;
}

// Puts back the cells as they stood at open, so overlapping windows need closing newest first. The
// pointer is invalid afterwards.
void wn_close(wcb* wn) {
    if (!wn) return;
    WindowKit& kit = *wn->kit;
    Video& video = kit.video;
    for (int r = 0; r < frame_rows(wn); ++r)
        for (int c = 0; c < frame_cols(wn); ++c) {
            const VideoCell& cell = wn->saved[r * frame_cols(wn) + c];
            video.put(wn->row + r, wn->col + c, cell.ch, cell.attr);
        }
    video.set_cursor(wn->saved_cursor_row, wn->saved_cursor_col);
    video.show_cursor(wn->saved_cursor_visible);
    // Normally the top window; unlink it wherever it sits all the same.
    for (wcb** link = &kit.top_; *link; link = &(*link)->below) {
        // link addresses either top_ or some window's below field, so one assignment unlinks the
        // head or a middle entry.
        if (*link == wn) {
            *link = wn->below;
            // After unlinking the oldest window *link is null, and the loop's step would
            // dereference it.
            break;
        }
    }
    delete[] wn->saved;
    delete wn;
}

void wn_titla(wcb* wn, const char* title, int attr) {
    uint8_t a = wn_map_attr(*wn->kit, attr);
    int len = int(std::strlen(title));
    // Centred over the full frame: width 10 and a 4-character title give col + 6 - 2, columns 4 to
    // 7 of 12.
    int start = wn->col + (wn->width + 2) / 2 - len / 2;
    for (int i = 0; i < len; ++i) wn->kit->video.put(wn->row, start + i, uint8_t(title[i]), a);
}

void wn_clr(wcb* wn) {
    wn->kit->video.scroll_up(0, wn->row + 1, wn->col + 1, wn->row + wn->height, wn->col + wn->width, wn->wattr);
    wn->cur_row = 0;
    wn->cur_col = 0;
    wn_follow(wn);
}

void wn_sync(wcb* wn, int on) {
    // Set before wn_follow, which moves the cursor only while sync is on.
    wn->sync = on != 0;
    wn->kit->video.show_cursor(wn->sync);
    wn_follow(wn);
}

void wn_locate(wcb* wn, int row, int col) {
    wn->cur_row = row;
    wn->cur_col = col;
    wn_follow(wn);
}

// The window remains on the stack until wn_close unlinks it, so closing wn_top until it returns
// null unwinds them all.
wcb* wn_top(const WindowKit& kit) { return kit.top_; }
