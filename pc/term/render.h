// Turns the screen model into terminal bytes: a diff between the frame last drawn and
// the model, with cursor motion and attribute changes kept to what the diff needs.
// Pure: it only appends to a string, so tests run it without a terminal.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "pc/term/video.h"

// The terminal's abilities: terminfo's strings, or built-in xterm-like ones.
struct RenderCaps {
    std::function<std::string(int row, int col)> cup;  // 0-based position
    std::function<std::string(int color)> setaf, setab;  // ANSI colour numbers
    std::string clear, el, civis, cnorm, sgr0, bold, blink, rev, bel, smcup, rmcup;
    int colors = 8;     // 0: monochrome (no colour sequences at all)
    bool utf8 = true;   // glyphs as UTF-8, else the ASCII stand-in
    int rows = VIDEO_ROWS, cols = VIDEO_COLS;  // terminal size; the model is clipped to it
};

// Built-in xterm-like sequences, for terminals terminfo does not know.
RenderCaps render_ansi_caps();

// What the terminal shows, as far as we know.
struct RenderFront {
    bool known = false;  // false: draw everything (clear first)
    VideoCell cells[VIDEO_ROWS][VIDEO_COLS];
    unsigned bells = 0;  // bell count already sounded
    int cursor_row = -1, cursor_col = -1;  // where the last frame left the cursor
    bool cursor_shown = true;              // whether it left it visible
    std::string sgr;     // attribute sequence in force; empty when unknown
};

// The sequence that sets a cell attribute (bg * 16 + fg, bit 7 blink, fg bit 3 bright).
std::string render_attr(const RenderCaps& caps, uint8_t attr);

// Appends the bytes that make the terminal show `model`, and updates `front` to match.
// Appends nothing when the terminal already shows it.
void render_frame(RenderFront& front, const VideoScreen& model, unsigned bell_count,
                  const RenderCaps& caps, std::string& out);
