// The exploding box: a few frames growing from the centre of the window's area, each
// shown at once. Only worth the time when someone can see it.
#include <algorithm>
#include <chrono>
#include <thread>

#include "pc/term/display.h"
#include "window/internal.h"

namespace {
constexpr int STEPS = 4;                         // growing frames before the final one
constexpr std::chrono::milliseconds PAUSE{12};  // per frame: 48 ms in all
}  // namespace

void wn_explode(const wcb* wn) {
    Display& display = wn->kit->display;
    if (!display.active()) return;
    int rows = wn->height + 2, cols = wn->width + 2;
    int mid_row = wn->row + rows / 2, mid_col = wn->col + cols / 2;
    for (int step = 1; step <= STEPS; ++step) {
        int half_rows = std::max(1, rows * step / (2 * (STEPS + 1)));
        int half_cols = std::max(1, cols * step / (2 * (STEPS + 1)));
        wn_draw_box(wn->kit->video, mid_row - half_rows, mid_col - half_cols, mid_row + half_rows - 1,
                    mid_col + half_cols - 1, wn->wattr, wn->battr);
        display.present();
        std::this_thread::sleep_for(PAUSE);
    }
}
