// A piece of kordix run in-process on the screen model with scripted keys. Help, exit
// and abort end the program through its one way out, which the hook turns into an
// exception here: the piece then reports the status. The screen model is taken at
// every key the piece reads and at its end; the settings the piece edits are the
// test's own value.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "pc/dos/clock.h"
#include "pc/input/keyboard.h"
#include "pc/term/video.h"
#include "pc/process/lifecycle.h"
#include "screen/exit.h"
#include "tests/support/test_runtime.h"
#include "tests/support/script_keys.h"

struct KordixShot {
    char cells[VIDEO_ROWS][VIDEO_COLS];
    int cursor_row, cursor_col;
    unsigned bells;
    int64_t ms;  // the fake clock's time since the keys' start

    // A row without its trailing blanks.
    std::string row(int r) const {
        std::string text(cells[r], VIDEO_COLS);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    // n cells of a row from col on.
    std::string at(int r, int col, int n) const { return std::string(cells[r] + col, size_t(n)); }
};

struct KordixPiece {
    int status = -1;               // exit status; -1 when the piece returned
    std::vector<KordixShot> keys;  // the screen as each key was taken
    KordixShot end{};              // the screen at the end
};

namespace kordix_piece_detail {
inline KordixShot shot(Runtime& rt, const ScriptKeys& keys) {
    KordixShot s{};
    const VideoScreen& v = rt.video.screen();
    for (int r = 0; r < VIDEO_ROWS; ++r)
        for (int c = 0; c < VIDEO_COLS; ++c) s.cells[r][c] = char(v.cells[r][c].ch);
    s.cursor_row = v.cursor_row;
    s.cursor_col = v.cursor_col;
    s.bells = rt.video.bell_count();
    s.ms = rt.clock.now_ms() - keys.start;
    return s;
}
}  // namespace kordix_piece_detail

// Runs body with the given scripted keys. Keys that run out end the piece with
// status 1, as the program's default does; afterwards no end handler is set.
inline KordixPiece run_piece(Runtime& rt, ScriptKeys& keys, const std::function<void()>& body) {
    namespace d = kordix_piece_detail;
    KordixPiece result;
    keys.on_read = [&](uint16_t) { result.keys.push_back(d::shot(rt, keys)); };
    rt.undo.clear();
    rt.keyboard.set_end_handler([&rt] { exit_program(rt, 1); });
    try {
        body();
    } catch (const ProcessEnded& ended) {
        result.status = ended.status;
    }
    keys.on_read = nullptr;
    result.end = d::shot(rt, keys);
    return result;
}
