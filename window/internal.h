// Helpers shared by the window library's files; not for callers of the library.
#pragma once
#include <cstdint>

#include "window/window.h"

// The attribute a window actually uses: on the monochrome adapter (mode 7) colours
// become what it can show, a light grey background reverse video, any other normal.
uint8_t wn_map_attr(const WindowKit& kit, int attr);

// Writes one cell at an interior position; cells outside the interior are dropped
// so a window never draws over its own frame.
void wn_put_interior(const wcb* wn, int row, int col, uint8_t ch, uint8_t attr);

// With sync on, puts the hardware cursor at the window's text cursor.
void wn_follow(const wcb* wn);

// Draws a double-line box with a blank interior, outer corners inclusive.
void wn_draw_box(Video& video, int top, int left, int bottom, int right, uint8_t wattr, uint8_t battr);

// The growing box of an exploding window, on a terminal only.
void wn_explode(const wcb* wn);
