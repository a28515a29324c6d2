#include "pc/term/render.h"

#include <algorithm>
#include <utility>

#include "pc/term/cp437.h"
#include "pc/term/text_format.h"

namespace {
// PC colour order (blue, green, cyan, red, ...) to ANSI order (red, green, yellow, blue, ...).
constexpr int render_ansi_color[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Escape sequences with numbers: none is longer than this.
constexpr size_t RENDER_SEQ_MAX = 31;

// An ANSI colour sequence from its base (30 foreground, 40 background): the eight
// colours, the bright eight at base + 60, the rest of 256 at base + 8.
std::string render_ansi_color_seq(int base, int c) {
    if (c < 8) return text_format(RENDER_SEQ_MAX, "\x1b[%dm", base + c);
    if (c < 16) return text_format(RENDER_SEQ_MAX, "\x1b[%dm", base + 60 + c - 8);
    return text_format(RENDER_SEQ_MAX, "\x1b[%d;5;%dm", base + 8, c);
}

const std::pair<std::string RenderCaps::*, const char*> RENDER_ANSI_STRINGS[] = {
    {&RenderCaps::clear, "\x1b[H\x1b[2J"}, {&RenderCaps::el, "\x1b[K"},
    {&RenderCaps::civis, "\x1b[?25l"},     {&RenderCaps::cnorm, "\x1b[?25h"},
    {&RenderCaps::sgr0, "\x1b[0m"},        {&RenderCaps::op, "\x1b[39;49m"},
    {&RenderCaps::bold, "\x1b[1m"},        {&RenderCaps::blink, "\x1b[5m"},
    {&RenderCaps::rev, "\x1b[7m"},         {&RenderCaps::bel, "\a"},
    {&RenderCaps::smcup, "\x1b[?1049h"},   {&RenderCaps::rmcup, "\x1b[?1049l"},
};
}  // namespace

RenderCaps render_ansi_caps() {
    RenderCaps caps;
    caps.cup = [](int row, int col) { return text_format(RENDER_SEQ_MAX, "\x1b[%d;%dH", row + 1, col + 1); };
    caps.setaf = [](int c) { return render_ansi_color_seq(30, c); };
    caps.setab = [](int c) { return render_ansi_color_seq(40, c); };
    caps.ech = [](int n) { return text_format(RENDER_SEQ_MAX, "\x1b[%dX", n); };
    caps.cuf = [](int n) { return text_format(RENDER_SEQ_MAX, "\x1b[%dC", n); };
    caps.hpa = [](int col) { return text_format(RENDER_SEQ_MAX, "\x1b[%dG", col + 1); };
    for (const auto& [field, text] : RENDER_ANSI_STRINGS) caps.*field = text;
    return caps;
}

RenderPen render_pen(const RenderCaps& caps, uint8_t attr) {
    // Light grey on black is the terminal's own default, so blank cells look like the
    // user's terminal.
    RenderPen pen;
    if (attr == VIDEO_BLANK_ATTR) return pen;
    int fg = attr & 0x07, bright = attr & 0x08, bg = (attr >> 4) & 0x07;
    pen.blink = attr & 0x80;
    if (caps.colors <= 0) {
        pen.bold = bright;
        pen.rev = bg != 0;
        return pen;
    }
    if (bright && caps.colors >= 16) {
        pen.fg = render_ansi_color[fg] + 8;
    } else {
        pen.bold = bright;
        pen.fg = render_ansi_color[fg];
    }
    pen.bg = render_ansi_color[bg];
    return pen;
}

namespace {
bool render_blank(uint8_t ch) { return ch == ' ' || ch == 0; }

// What a blank cell of that rendition shows: its background only (reverse shows the
// foreground as the block).
RenderPen render_blank_look(RenderPen pen) {
    if (!pen.rev) pen.fg = -1, pen.bold = pen.blink = false;
    return pen;
}

bool render_looks_same(const RenderCaps& caps, VideoCell a, VideoCell b) {
    if (a == b) return true;
    return render_blank(a.ch) && render_blank(b.ch) &&
           render_blank_look(render_pen(caps, a.attr)) == render_blank_look(render_pen(caps, b.attr));
}

// Whether erasing (el, ech, clear) in this rendition gives its blank: the terminal
// erases in the background in force when it has bce, else in its own.
bool render_erases_as(const RenderCaps& caps, const RenderPen& pen) {
    return !pen.rev && (pen.bg < 0 || caps.bce);
}

// The sequence from one rendition to another without a reset; false when an
// attribute would have to be turned off.
bool render_pen_step(const RenderCaps& caps, RenderPen from, const RenderPen& to, std::string& seq) {
    if ((from.bold && !to.bold) || (from.blink && !to.blink) || (from.rev && !to.rev)) return false;
    if ((to.fg < 0 && from.fg >= 0) || (to.bg < 0 && from.bg >= 0)) {
        if (caps.op.empty()) return false;
        seq += caps.op;
        from.fg = from.bg = -1;
    }
    if (to.blink && !from.blink) seq += caps.blink;
    if (to.bold && !from.bold) seq += caps.bold;
    if (to.rev && !from.rev) seq += caps.rev;
    if (to.fg != from.fg && caps.setaf) seq += caps.setaf(to.fg);
    if (to.bg != from.bg && caps.setab) seq += caps.setab(to.bg);
    return true;
}

// One frame's drawing: the rendition and the cursor, each changed the cheapest way.
class RenderPass {
public:
    RenderPass(RenderFront& front, const VideoScreen& model, const RenderCaps& caps, std::string& out)
        : front_(front), model_(model), caps_(caps), out_(out),
          rows_(std::min(VIDEO_ROWS, caps.rows)), cols_(std::min(VIDEO_COLS, caps.cols)) {}

    void hide() {
        if (!hidden_) out_ += caps_.civis;
        hidden_ = true;
    }
    bool hidden() const { return hidden_; }

    // A cleared terminal, in the blank most of the model's blanks are when the
    // terminal erases in colour.
    void clear() {
        hide();
        uint8_t attr = VIDEO_BLANK_ATTR;
        if (caps_.bce) {
            int count[256] = {};
            for (int r = 0; r < rows_; ++r)
                for (int c = 0; c < cols_; ++c)
                    if (render_blank(model_.cells[r][c].ch)) ++count[model_.cells[r][c].attr];
            for (int a = 0; a < 256; ++a)
                if (count[a] > count[attr] && render_erases_as(caps_, render_pen(caps_, uint8_t(a)))) attr = uint8_t(a);
        }
        front_.pen_known = false;
        set_pen(render_pen(caps_, attr));
        out_ += caps_.clear;
        for (auto& row : front_.cells)
            for (auto& cell : row) cell = VideoCell{' ', attr};
        for (bool& stale : front_.stale) stale = false;
        front_.known = true;
    }

    void draw_rows() {
        for (int r = 0; r < rows_; ++r) {
            for (int c = 0; c < cols_;) c = draw_from(r, c);
            front_.stale[r] = false;
        }
    }

    // Moves the cursor there: a motion sequence, or the cells on the way written again
    // when they are fewer bytes.
    void move_to(int row, int col) {
        if (at_row_ == row && at_col_ == col) return;
        std::string best = caps_.cup(row, col);
        if (at_row_ == row && at_col_ >= 0) {
            if (caps_.hpa) keep_shorter(best, caps_.hpa(col));
            if (col > at_col_) {
                if (caps_.cuf) keep_shorter(best, caps_.cuf(col - at_col_));
                std::string again;
                if (write_again(row, at_col_, col, best.size(), again)) best = again;
            }
        }
        out_ += best;
        at_row_ = row;
        at_col_ = col;
    }

private:
    static void keep_shorter(std::string& best, std::string other) {
        if (!other.empty() && other.size() < best.size()) best = std::move(other);
    }

    const VideoCell& want(int r, int c) const { return model_.cells[r][c]; }
    bool differs(int r, int c) const {
        return front_.stale[r] || !render_looks_same(caps_, front_.cells[r][c], want(r, c));
    }

    // The bytes that write cells [from, to) of a row again as they show, in the
    // rendition in force; false when that is not possible in fewer than `limit` bytes.
    bool write_again(int r, int from, int to, size_t limit, std::string& bytes) const {
        if (!front_.pen_known) return false;
        for (int c = from; c < to; ++c) {
            VideoCell shown = front_.cells[r][c];
            if (differs(r, c)) return false;
            RenderPen pen = render_pen(caps_, shown.attr);
            bool fits = pen == front_.pen ||
                        (render_blank(shown.ch) && render_blank_look(pen) == render_blank_look(front_.pen));
            if (!fits) return false;
            glyph(shown.ch, bytes);
            if (bytes.size() >= limit) return false;
        }
        return true;
    }

    void glyph(uint8_t ch, std::string& out) const {
        if (caps_.utf8)
            out += cp437_utf8(ch);
        else
            out += cp437_ascii(ch);
    }

    void set_pen(const RenderPen& pen) {
        if (front_.pen_known && front_.pen == pen) return;
        std::string step, reset = caps_.sgr0;
        render_pen_step(caps_, RenderPen{}, pen, reset);
        if (front_.pen_known && render_pen_step(caps_, front_.pen, pen, step) && step.size() <= reset.size())
            out_ += step;
        else
            out_ += reset;
        front_.pen = pen;
        front_.pen_known = true;
    }

    // Draws what differs from column c of row r on: a run of blanks by erasing when
    // that is shorter, else one cell. Returns the column to go on from.
    int draw_from(int r, int c) {
        if (!differs(r, c)) return c + 1;
        hide();
        const VideoCell& cell = want(r, c);
        RenderPen pen = render_pen(caps_, cell.attr);
        if (render_blank(cell.ch) && render_erases_as(caps_, pen)) {
            RenderPen look = render_blank_look(pen);
            int end = c, last = c;  // the run of like blanks, and its last cell that differs
            while (end < cols_ && render_blank(want(r, end).ch) &&
                   render_blank_look(render_pen(caps_, want(r, end).attr)) == look) {
                if (differs(r, end)) last = end;
                ++end;
            }
            int span = last - c + 1;
            std::string erase;
            if (end == cols_ && !caps_.el.empty() && span > int(caps_.el.size()))
                erase = caps_.el;
            else if (caps_.ech && span > 1) {
                erase = caps_.ech(span);
                // After erasing in place the cursor has to get past the run again.
                size_t past = caps_.cuf ? caps_.cuf(span).size() : caps_.cup(r, last + 1).size();
                if (erase.size() + past >= size_t(span)) erase.clear();
            }
            if (!erase.empty()) {
                move_to(r, c);
                set_pen(pen);
                out_ += erase;
                int to = erase == caps_.el ? cols_ : last + 1;
                for (int x = c; x < to; ++x) front_.cells[r][x] = want(r, x);
                return to;
            }
        }
        move_to(r, c);
        set_pen(pen);
        glyph(cell.ch, out_);
        front_.cells[r][c] = cell;
        at_col_ = c + 1;
        if (at_col_ >= caps_.cols) at_row_ = at_col_ = -1;  // pending wrap: position unsure
        return c + 1;
    }

    RenderFront& front_;
    const VideoScreen& model_;
    const RenderCaps& caps_;
    std::string& out_;
    int rows_, cols_;
    bool hidden_ = false;
    // Where the terminal's cursor is; -1 when unknown (line-mode echo may have moved it).
    int at_row_ = -1, at_col_ = -1;
};
}  // namespace

void render_frame(RenderFront& front, const VideoScreen& model, unsigned bell_count,
                  const RenderCaps& caps, std::string& out) {
    size_t start = out.size();
    int rows = std::min(VIDEO_ROWS, caps.rows), cols = std::min(VIDEO_COLS, caps.cols);
    RenderPass pass(front, model, caps, out);
    if (!front.known) pass.clear();
    pass.draw_rows();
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
        if (pass.hidden() || !front.cursor_shown) out += caps.cnorm;
        pass.move_to(cr, cc);
    } else {
        pass.hide();
    }
    front.cursor_row = shown ? cr : -2;  // a hidden cursor is placed again when shown
    front.cursor_col = shown ? cc : -2;
    front.cursor_shown = shown;
}
