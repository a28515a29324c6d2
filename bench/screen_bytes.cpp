// Terminal bytes of one screen: our renderer against ncurses.
//
//   screen_bytes FIRST UPDATE
//
// FIRST and UPDATE are what a program sent to an 80 x 25 xterm-256color terminal in a
// UTF-8 locale: everything up to a complete screen, then the bytes after one key. Both
// are played on a small terminal to recover the two screens; each screen is then drawn
// by our renderer and by ncurses (newterm into a file), in full from a cleared terminal
// and as the update from the first screen to the second. Prints
// "OURS_FULL NCURSES_FULL OURS_UPDATE NCURSES_UPDATE" (bytes).
#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "pc/term/cp437.h"
#include "pc/term/render.h"
#include "pc/term/terminfo_caps.h"
#include "tests/support/term_emulator.h"

namespace {
constexpr const char* BENCH_TERM = "xterm-256color";
constexpr int PC_FROM_ANSI[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string read_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "screen_bytes: cannot read %s\n", path);
        std::exit(2);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint8_t cell_code(const std::string& glyph) {
    static const std::map<std::string, uint8_t> codes = [] {
        std::map<std::string, uint8_t> m;
        for (int ch = 1; ch < 256; ++ch) m.emplace(cp437_utf8(uint8_t(ch)), uint8_t(ch));
        return m;
    }();
    auto it = codes.find(glyph);
    return it == codes.end() ? uint8_t('?') : it->second;
}

uint8_t cell_attr(const TermCell& cell) {
    int fg = cell.fg < 0 ? 7 : cell.fg, bg = cell.bg < 0 ? 0 : cell.bg;
    int attr = PC_FROM_ANSI[fg & 7] | ((fg >= 8 || cell.bold) ? 0x08 : 0) | (PC_FROM_ANSI[bg & 7] << 4);
    return uint8_t(attr | (cell.blink ? 0x80 : 0));
}

VideoScreen screen_of(const TermEmulator& term) {
    VideoScreen screen;
    for (int r = 0; r < VIDEO_ROWS; ++r)
        for (int c = 0; c < VIDEO_COLS; ++c)
            screen.cells[r][c] = VideoCell{cell_code(term.cell(r, c).glyph), cell_attr(term.cell(r, c))};
    screen.cursor_row = term.cursor_row();
    screen.cursor_col = term.cursor_col();
    screen.cursor_visible = term.cursor_visible();
    return screen;
}

// ncurses, drawing into a file so its bytes can be counted.
class Curses {
public:
    Curses() {
        setenv("LINES", "25", 1);
        setenv("COLUMNS", "80", 1);
        out_ = std::tmpfile();
        in_ = std::fopen("/dev/null", "r");
        screen_ = newterm(BENCH_TERM, out_, in_);
        if (!screen_) {
            std::fprintf(stderr, "screen_bytes: ncurses has no %s\n", BENCH_TERM);
            std::exit(2);
        }
        start_color();
        use_default_colors();
    }
    ~Curses() {
        endwin();
        delscreen(screen_);
        std::fclose(out_);
        std::fclose(in_);
    }
    // Bytes ncurses sends to show `screen` (after what it showed before).
    long draw(const VideoScreen& screen) {
        std::fflush(out_);
        long start = std::ftell(out_);
        for (int r = 0; r < VIDEO_ROWS; ++r)
            for (int c = 0; c < VIDEO_COLS; ++c) put(r, c, screen.cells[r][c]);
        curs_set(screen.cursor_visible ? 1 : 0);
        move(screen.cursor_row, screen.cursor_col);
        refresh();
        std::fflush(out_);
        return std::ftell(out_) - start;
    }

private:
    // As our renderer does with 256 colours: light grey on black is the terminal's own
    // default, a bright foreground is the bright colour number.
    short pair_of(uint8_t attr) {
        if ((attr & 0x7F) == VIDEO_BLANK_ATTR) return 0;
        int fg = render_ansi(attr & 7) + ((attr & 8) ? 8 : 0), bg = render_ansi((attr >> 4) & 7);
        auto [it, fresh] = pairs_.emplace(fg * 16 + bg, short(pairs_.size() + 1));
        if (fresh) init_pair(it->second, short(fg), short(bg));
        return it->second;
    }
    static int render_ansi(int pc) {
        for (int a = 0; a < 8; ++a)
            if (PC_FROM_ANSI[a] == pc) return a;
        return 7;
    }
    void put(int r, int c, VideoCell cell) {
        std::mbstate_t state{};
        wchar_t wide[2] = {L'?', 0};
        const char* glyph = cell.ch == 0 ? " " : cp437_utf8(cell.ch);
        std::mbrtowc(&wide[0], glyph, std::strlen(glyph), &state);
        cchar_t cc;
        setcchar(&cc, wide, (cell.attr & 0x80) ? A_BLINK : A_NORMAL, pair_of(cell.attr), nullptr);
        mvadd_wch(r, c, &cc);  // the bottom right cell is set although the cursor can't advance
    }

    FILE* out_ = nullptr;
    FILE* in_ = nullptr;
    SCREEN* screen_ = nullptr;
    std::map<int, short> pairs_;
};
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: screen_bytes FIRST UPDATE\n");
        return 2;
    }
    std::setlocale(LC_ALL, "C.UTF-8");
    setenv("TERM", BENCH_TERM, 1);
    TermEmulator term(VIDEO_ROWS, VIDEO_COLS);
    term.feed(read_file(argv[1]));
    VideoScreen first = screen_of(term);
    term.feed(read_file(argv[2]));
    VideoScreen second = screen_of(term);

    RenderCaps caps = render_ansi_caps();
    if (terminfo_caps_load(-1, caps) != TerminfoResult::Loaded) {
        std::fprintf(stderr, "screen_bytes: no terminfo entry for %s\n", BENCH_TERM);
        return 2;
    }
    caps.utf8 = true;
    RenderFront front;
    std::string full, update;
    render_frame(front, first, 0, caps, full);
    render_frame(front, second, 0, caps, update);

    Curses curses;
    long curses_full = curses.draw(first);
    long curses_update = curses.draw(second);
    std::printf("%zu %ld %zu %ld\n", full.size(), curses_full, update.size(), curses_update);
    return 0;
}
