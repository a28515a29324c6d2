// A window on the screen model under formatted output, cursor moves, blanking and the
// entry field with scripted keys. Whatever happens, nothing outside the window's
// frame changes, the frame stays as opened, the cursor stays on the 25 x 80 screen,
// the field's result is as long as its mask with no fill character left, and closing
// the window gives back the screen exactly.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "pc/input/keyboard.h"
#include "pc/term/cp437.h"
#include "pc/term/video.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/script_keys.h"
#include "window/window.h"

namespace {

constexpr uint16_t ENTER = key_word(key_scan::ENTER, 13);
constexpr uint8_t FILL = 0xB0;

struct Input {
    const uint8_t* p;
    size_t n;
    bool empty() const { return n == 0; }
    uint8_t byte() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
    std::string text(size_t max) {
        size_t len = byte() % (max + 1);
        std::string s;
        while (len-- && n) {
            uint8_t c = byte();
            s += char(c ? c : ' ');  // a zero would only end the string early
        }
        return s;
    }
};

struct Frame {
    int top, left, bottom, right;
    bool inside(int r, int c) const { return r >= top && r <= bottom && c >= left && c <= right; }
    bool on_edge(int r, int c) const {
        return inside(r, c) && (r == top || r == bottom || c == left || c == right);
    }
};

void check_screen(const Video& video, const VideoScreen& before, const VideoScreen& opened, const Frame& f) {
    const VideoScreen& now = video.screen();
    for (int r = 0; r < VIDEO_ROWS; ++r)
        for (int c = 0; c < VIDEO_COLS; ++c) {
            if (!f.inside(r, c)) FUZZ_CHECK(now.cells[r][c] == before.cells[r][c]);
            if (f.on_edge(r, c)) FUZZ_CHECK(now.cells[r][c] == opened.cells[r][c]);
        }
    FUZZ_CHECK(now.cursor_row >= 0 && now.cursor_row < VIDEO_ROWS);
    FUZZ_CHECK(now.cursor_col >= 0 && now.cursor_col < VIDEO_COLS);
}

void entry_field(wcb* wn, Input& in, ScriptKeys& keys) {
    int row = in.byte() % 30 - 2, col = in.byte() % 90 - 2;
    std::string prompt = in.text(12);
    std::string mask(in.byte() % 30, 'A');
    char buffer[64];
    std::string preset = in.text(mask.size());
    std::memcpy(buffer, preset.c_str(), preset.size() + 1);
    for (int k = in.byte() % 24; k > 0 && !in.empty(); --k) {
        uint8_t scan = in.byte(), ch = in.byte();
        // Keys that end the entry come last.
        if (ch == 13 || ch == 27 || ch == 9) ch = 'x';
        if ((ch == 0 || ch == 0xE0) && (scan == 0x0F || scan == 0x48 || scan == 0x50)) scan = 0x4B;
        keys.type(key_word(scan, ch));
    }
    keys.type(ENTER);
    int ended = wn_input(wn, row, col, prompt.c_str(), mask.c_str(), FILL, 0x1E, buffer, "");
    FUZZ_CHECK(ended == ENTER);
    FUZZ_CHECK(std::strlen(buffer) == mask.size());
    FUZZ_CHECK(std::strchr(buffer, char(FILL)) == nullptr);
    // The field shows the result where it lies inside the window: each character in a
    // cell (a UTF-8 one as its CP437 code), blanks after the last.
    int first = col + int(prompt.size());
    size_t at = 0, n = mask.size();
    for (int i = 0; i < int(n); ++i) {
        uint8_t shown = ' ';
        if (at < n) {
            shown = uint8_t(buffer[at]);
            size_t len = cp437_take_utf8(buffer + at, n - at, shown);
            at += len ? len : 1;
        }
        int r = row, c = first + i;
        if (r < 0 || r >= wn->height || c < 0 || c >= wn->width) continue;
        int sr = wn->row + 1 + r, sc = wn->col + 1 + c;
        if (sr < 0 || sr >= VIDEO_ROWS || sc < 0 || sc >= VIDEO_COLS) continue;
        FUZZ_CHECK(wn->kit->video.get(sr, sc).ch == shown);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    ScriptKeysScope scope;
    Runtime& rt = scope.rt;
    if (in.byte() & 1) rt.video.set_mode(7);
    for (int r = 0; r < VIDEO_ROWS; ++r)
        for (int c = 0; c < VIDEO_COLS; ++c) rt.video.put(r, c, uint8_t('a' + (r + c) % 26), uint8_t(r * 7 + c));
    rt.video.set_cursor(in.byte() % 25, in.byte() % 80);
    const VideoScreen before = rt.video.screen();

    int row = in.byte() % 32 - 4, col = in.byte() % 90 - 4;
    int width = in.byte() % 90, height = in.byte() % 30;
    wcb* wn = wn_open(rt.windows, 800, row, col, width, height, 0x17, 0x1F);
    FUZZ_CHECK(wn != nullptr);
    wn_sync(wn, in.byte() & 1);
    const VideoScreen opened = rt.video.screen();
    const Frame frame{row, col, row + height + 1, col + width + 1};
    check_screen(rt.video, before, opened, frame);

    for (int step = 0; step < 32 && !in.empty(); ++step) {
        switch (in.byte() % 5) {
        case 0: wn_printf(wn, "%s", in.text(120).c_str()); break;
        case 1: {
            int r = in.byte() % 40 - 8, c = in.byte() % 100 - 8;
            wn_locate(wn, r, c);
            break;
        }
        case 2: entry_field(wn, in, scope.keys); break;
        case 3: wn_clr(wn); break;
        case 4: wn_printf(wn, "%d\n%c%s\r", int(in.byte()) - 128, char(in.byte() | 1), "  "); break;
        }
        check_screen(rt.video, before, opened, frame);
    }

    wn_close(wn);
    const VideoScreen& after = rt.video.screen();
    for (int r = 0; r < VIDEO_ROWS; ++r)
        for (int c = 0; c < VIDEO_COLS; ++c) FUZZ_CHECK(after.cells[r][c] == before.cells[r][c]);
    FUZZ_CHECK(after.cursor_row == before.cursor_row && after.cursor_col == before.cursor_col);
    FUZZ_CHECK(wn_top(rt.windows) == nullptr);
    return 0;
}
