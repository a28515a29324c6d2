// Turns the screen model into terminal bytes: a diff between the frame last drawn and
// the model, with cursor motion and attribute changes kept to what the diff needs.
// Pure: it only appends to a string, so tests run it without a terminal.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "pc/term/video.h"

// The terminal's abilities: terminfo's strings, or built-in xterm-like ones. A missing
// ability is an empty string or function.
struct RenderCaps {
    std::function<std::string(int row, int col)> cup;  // 0-based position
    std::function<std::string(int color)> setaf, setab;  // ANSI colour numbers
    std::function<std::string(int n)> ech, cuf;  // erase n cells in place; n columns right
    std::function<std::string(int col)> hpa;     // to a column of the cursor's row
    std::string clear, el, civis, cnorm, sgr0, op, bold, blink, rev, bel, smcup, rmcup;
    bool bce = false;   // erasing fills with the background colour in force
    int colors = 8;     // 0: monochrome (no colour sequences at all)
    bool utf8 = true;   // glyphs as UTF-8, else the ASCII stand-in
    int rows = VIDEO_ROWS, cols = VIDEO_COLS;  // terminal size; the model is clipped to it
};

// Built-in xterm-like sequences, for terminals terminfo does not know.
RenderCaps render_ansi_caps();

// A cell attribute as the terminal's graphic rendition: ANSI colours (-1 the terminal's
// own), bold, blink and reverse.
struct RenderPen {
    int fg = -1, bg = -1;
    bool bold = false, blink = false, rev = false;
    bool operator==(const RenderPen&) const = default;
};

// What the terminal shows, as far as we know.
struct RenderFront {
    bool known = false;  // false: draw everything (clear first)
    VideoCell cells[VIDEO_ROWS][VIDEO_COLS];
    bool stale[VIDEO_ROWS] = {};  // rows showing something else: drawn in full
    unsigned bells = 0;  // bell count already sounded
    int cursor_row = -1, cursor_col = -1;  // where the last frame left the cursor
    bool cursor_shown = true;              // whether it left it visible
    RenderPen pen;       // the rendition in force,
    bool pen_known = false;  // when known
};

// The rendition of a cell attribute (bg * 16 + fg, bit 7 blink, fg bit 3 bright).
RenderPen render_pen(const RenderCaps& caps, uint8_t attr);

// Appends the bytes that make the terminal show `model`, and updates `front` to match.
// Appends nothing when the terminal already shows it.
void render_frame(RenderFront& front, const VideoScreen& model, unsigned bell_count,
                  const RenderCaps& caps, std::string& out);
