// The window library: framed, exploding text windows on the PC screen, each saving
// the cells under it; positioned formatted output; a masked one-line entry field.
// Positions given to a window are interior positions; (0, 0) is the first cell inside
// the frame.
#pragma once
#include <cstdint>

#include "pc/term/video.h"

struct wcb {
    int page = 0;
    int row = 0, col = 0;        // screen position of the frame's top-left corner
    int width = 0, height = 0;   // interior size
    uint8_t wattr = 0, battr = 0;
    int cur_row = 0, cur_col = 0;  // text cursor, interior position
    bool sync = false;             // hardware cursor follows the text cursor
    VideoCell* saved = nullptr;    // cells under the window, frame included
    int saved_cursor_row = 0, saved_cursor_col = 0;
    bool saved_cursor_visible = true;
    wcb* below = nullptr;          // the window opened before this one
};

int wn_init();
void wn_exit();
wcb* wn_open(int page, int row, int col, int width, int height, int wattr, int battr);
void wn_close(wcb* wn);
void wn_titla(wcb* wn, const char* title, int attr);
void wn_clr(wcb* wn);
void wn_sync(wcb* wn, int on);
void wn_locate(wcb* wn, int row, int col);
void wn_printf(wcb* wn, const char* format, ...) __attribute__((format(printf, 2, 3)));
int wn_input(wcb* wn, int row, int col, const char* prompt, const char* mask, int fill, int attr,
             char* buffer, const char* help);
unsigned v_getch();

// The windows still open, top first; null when none. Ways out close them all.
wcb* wn_top();

// For tests: the next `count` calls of wn_open fail as if memory had run out.
void wn_fail_next_opens(int count);
