#include "pc/term/render.h"

#include <algorithm>
#include <cstdio>

#include "pc/term/cp437.h"

namespace {
// PC colour order (blue, green, cyan, red, ...) to ANSI order (red, green, yellow, blue, ...).
constexpr int render_ansi_color[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string render_format(const char* fixed, int a, int b = 0) {
    char text[32];
    int n = std::snprintf(text, sizeof text, fixed, a, b);
    return std::string(text, size_t(std::max(n, 0)));
}

void render_glyph(const RenderCaps& caps, uint8_t ch, std::string& out) {
    if (caps.utf8)
        out += cp437_utf8(ch);
    else
        out += cp437_ascii(ch);
}
}  // namespace

RenderCaps render_ansi_caps() {
    RenderCaps caps;
    caps.cup = [](int row, int col) { return render_format("\x1b[%d;%dH", row + 1, col + 1); };
    caps.setaf = [](int c) {
        if (c < 8) return render_format("\x1b[%dm", 30 + c);
        if (c < 16) return render_format("\x1b[%dm", 90 + c - 8);
        return render_format("\x1b[38;5;%dm", c);
    };
    caps.setab = [](int c) {
        if (c < 8) return render_format("\x1b[%dm", 40 + c);
        if (c < 16) return render_format("\x1b[%dm", 100 + c - 8);
        return render_format("\x1b[48;5;%dm", c);
    };
    caps.clear = "\x1b[H\x1b[2J";
    caps.el = "\x1b[K";
    caps.civis = "\x1b[?25l";
    caps.cnorm = "\x1b[?25h";
    caps.sgr0 = "\x1b[0m";
    caps.bold = "\x1b[1m";
    caps.blink = "\x1b[5m";
    caps.rev = "\x1b[7m";
    caps.bel = "\a";
    caps.smcup = "\x1b[?1049h";
    caps.rmcup = "\x1b[?1049l";
    return caps;
}

std::string render_attr(const RenderCaps& caps, uint8_t attr) {
    // Light grey on black is the terminal's own default, so blank cells look like the
    // user's terminal.
    std::string seq = caps.sgr0;
    if (attr == VIDEO_BLANK_ATTR) return seq;
    int fg = attr & 0x07, bright = attr & 0x08, bg = (attr >> 4) & 0x07, blink = attr & 0x80;
    if (blink) seq += caps.blink;
    if (caps.colors <= 0) {
        if (bright) seq += caps.bold;
        if (bg != 0) seq += caps.rev;
        return seq;
    }
    if (bright && caps.colors >= 16) {
        if (caps.setaf) seq += caps.setaf(render_ansi_color[fg] + 8);
    } else {
        if (bright) seq += caps.bold;
        if (caps.setaf) seq += caps.setaf(render_ansi_color[fg]);
    }
    if (caps.setab) seq += caps.setab(render_ansi_color[bg]);
    return seq;
}

void render_frame(RenderFront& front, const VideoScreen& model, unsigned bell_count,
                  const RenderCaps& caps, std::string& out) {
    size_t start = out.size();
    int rows = std::min(VIDEO_ROWS, caps.rows), cols = std::min(VIDEO_COLS, caps.cols);
    bool hidden = false;
    auto hide = [&] {
        if (!hidden) out += caps.civis;
        hidden = true;
    };
    if (!front.known) {
        hide();
        out += caps.sgr0;
        out += caps.clear;
        for (auto& row : front.cells)
            for (auto& cell : row) cell = VideoCell{};
        front.sgr = caps.sgr0;
        front.known = true;
    }
    // Where the terminal's cursor is; -1 when unknown (line-mode echo may have moved it).
    int at_row = -1, at_col = -1;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const VideoCell& want = model.cells[r][c];
            if (front.cells[r][c] == want) continue;
            hide();
            if (r != at_row || c != at_col) out += caps.cup(r, c);
            std::string sgr = render_attr(caps, want.attr);
            if (sgr != front.sgr) {
                out += sgr;
                front.sgr = sgr;
            }
            render_glyph(caps, want.ch, out);
            front.cells[r][c] = want;
            at_row = r;
            at_col = c + 1;
            if (at_col >= caps.cols) at_row = at_col = -1;  // pending wrap: position unsure
        }
    }
    if (bell_count != front.bells) {
        out += caps.bel;
        front.bells = bell_count;
    }
    int cr = std::clamp(model.cursor_row, 0, std::max(rows - 1, 0));
    int cc = std::clamp(model.cursor_col, 0, std::max(cols - 1, 0));
    bool shown = model.cursor_visible;
    bool cursor_as_before = shown ? (front.cursor_shown && cr == front.cursor_row && cc == front.cursor_col)
                                  : !front.cursor_shown;
    if (out.size() == start && cursor_as_before) return;
    if (shown) {
        if (hidden || !front.cursor_shown) out += caps.cnorm;
        out += caps.cup(cr, cc);
    } else {
        hide();
    }
    front.cursor_row = shown ? cr : -2;  // a hidden cursor is placed again when shown
    front.cursor_col = shown ? cc : -2;
    front.cursor_shown = shown;
}
