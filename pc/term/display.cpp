// The terminal side of the screen model. The normal screen starts in pass-through
// (console text goes out as itself, as on a shell); once the program clears it or
// places the cursor, the model owns it and frames are diffs. The window library's
// screen is the terminal's alternate screen, so the shell's screen comes back after.
#include "pc/term/display.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/ioctl.h>

#include "pc/term/cp437.h"
#include "pc/term/render.h"
#include "pc/input/keyboard.h"
#include "pc/process/lifecycle.h"
#include "pc/process/signals.h"
#include "pc/term/terminfo_caps.h"
#include "pc/process/tty.h"
#include "pc/process/tty_mode.h"
#include "pc/term/video.h"

namespace {
enum class NormalScreen { Passthrough, Synced };

bool g_active = false;
bool g_suspended = false;
TtyMode g_suspended_mode = TtyMode::Saved;
RenderCaps g_caps;
bool g_monochrome = false;  // fewer than 8 colours, or NO_COLOR

RenderFront g_front;         // the screen in use (normal or alternate)
RenderFront g_normal_front;  // the normal screen, kept while the alternate one is in use
bool g_alternate = false;
NormalScreen g_normal = NormalScreen::Passthrough;
// Pass-through: the model state the terminal's text stands for.
VideoScreen g_shown;
unsigned long g_shown_generation = 0;

void display_write(const std::string& bytes) {
    if (!bytes.empty()) tty_write(bytes.data(), bytes.size());
}

void display_read_size() {
    winsize size{};
    if (ioctl(tty_fd(), TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        g_caps.rows = size.ws_row;
        g_caps.cols = size.ws_col;
    } else {
        g_caps.rows = VIDEO_ROWS;
        g_caps.cols = VIDEO_COLS;
    }
}

void display_mark_shown() {
    g_shown = video_screen();
    g_shown_generation = video_generation();
    g_front.bells = video_bell_count();
}

// Forgets where the terminal's cursor is and which attribute is in force.
void display_forget_state(RenderFront& front) {
    front.pen_known = false;
    front.cursor_row = front.cursor_col = -1;
}

bool display_synced() { return g_alternate || g_normal == NormalScreen::Synced; }

// A terminal smaller than the PC screen shows what fits, and on its last row says so:
// the cut-off part would otherwise be missed without a word.
void display_size_notice(std::string& out) {
    if (g_caps.rows >= VIDEO_ROWS && g_caps.cols >= VIDEO_COLS) return;
    char text[128];
    int n = std::snprintf(text, sizeof text, "Terminal is %dx%d; %s needs %dx%d", g_caps.cols, g_caps.rows,
                          program_invocation_short_name, VIDEO_COLS, VIDEO_ROWS);
    n = std::clamp(n, 0, std::min(g_caps.cols, int(sizeof text) - 1));
    int row = g_caps.rows - 1;
    out += g_caps.cup(row, 0) + g_caps.sgr0 + g_caps.rev;
    out.append(text, size_t(n));
    out += g_caps.sgr0;
    if (n < g_caps.cols) out += g_caps.el;
    // That row now shows the notice, not the model: the next frame redraws it.
    if (row < VIDEO_ROWS) g_front.stale[row] = true;
    display_forget_state(g_front);
    out += g_caps.cup(std::min(video_cursor_row(), row), std::min(video_cursor_col(), g_caps.cols - 1));
}

// Cursor under the program's last text and a fresh line for the shell's prompt.
void display_park_cursor(std::string& out) {
    if (g_alternate || g_normal != NormalScreen::Synced) return;
    int row = std::min(video_cursor_row(), g_caps.rows - 1), col = std::min(video_cursor_col(), g_caps.cols - 1);
    out += g_caps.cup(row, col);
    if (col != 0) out += "\r\n";
}
}  // namespace

bool display_open(UndoStack& undo, Signals& signals) {
    if (g_active) return true;
    if (!tty_open()) return false;
    static bool loaded = false;
    static bool usable = false;
    if (!loaded) {
        loaded = true;
        g_caps = render_ansi_caps();
        TerminfoResult result = terminfo_caps_load(tty_fd(), g_caps);
        if (result == TerminfoResult::Unknown) g_caps = render_ansi_caps();
        usable = result != TerminfoResult::NoCursor;
        g_caps.utf8 = cp437_locale_is_utf8();
        g_monochrome = std::getenv("NO_COLOR") || g_caps.colors < 8;
        if (g_monochrome) g_caps.colors = 0;
    }
    // Key reads may change the terminal's settings even when nothing can be drawn
    // (TERM=dumb): every way out puts them back.
    static bool registered = false;
    if (!registered) {
        registered = true;
        undo.push({display_close, display_suspend, display_resume});
        signals.set_resize_action(display_redraw);
        keyboard_set_before_wait(display_present);
    }
    if (!usable) return false;  // the model lives in memory only
    display_read_size();
    if (g_monochrome) video_set_mode(7);
    g_front = RenderFront{};
    g_alternate = false;
    g_normal = NormalScreen::Passthrough;
    display_mark_shown();
    g_active = true;
    return true;
}

bool display_active() { return g_active; }

void display_present() {
    if (!g_active || g_suspended) return;
    std::string out;
    if (!display_synced()) {
        if (video_generation() == g_shown_generation) return;
        if (video_bell_count() != g_front.bells && video_same_cells(video_screen(), g_shown)) {
            // Only the bell rang: the text on the terminal still stands.
            out += g_caps.bel;
            display_mark_shown();
            display_write(out);
            return;
        }
        // The program drew on the screen itself: from now on the model owns it.
        g_normal = NormalScreen::Synced;
        g_front.known = false;
    }
    render_frame(g_front, video_screen(), video_bell_count(), g_caps, out);
    if (!out.empty()) display_size_notice(out);
    display_write(out);
}

void display_redraw() {
    display_invalidate();
    display_present();
}

void display_invalidate() {
    if (!g_active) return;
    display_read_size();
    g_front.known = false;
    g_normal_front.known = false;
    display_forget_state(g_front);
}

namespace {
// Draws on the other screen from now on; `front` is what that screen shows. The bells
// already sounded stay sounded.
void display_switch_screen(bool alternate, RenderFront front) {
    front.bells = g_front.bells;
    g_front = front;
    display_forget_state(g_front);
    g_alternate = alternate;
}
}  // namespace

void display_enter_alternate() {
    if (!g_active || g_alternate) return;
    std::string out = g_caps.smcup + g_caps.sgr0 + g_caps.clear;
    g_normal_front = g_front;
    RenderFront cleared = g_front;
    cleared.known = false;
    display_switch_screen(true, cleared);
    display_write(out);
}

void display_leave_alternate() {
    if (!g_active || !g_alternate) return;
    display_write(g_caps.sgr0 + g_caps.rmcup);
    display_switch_screen(false, g_normal_front);
    if (g_caps.rmcup.empty()) {
        // No second screen to go back to: the normal screen shows the windows, so redraw it.
        g_normal = NormalScreen::Synced;
        g_front.known = false;
    } else if (g_normal == NormalScreen::Passthrough) {
        display_mark_shown();  // the shell's screen is back as it was
    }
}

void display_console_passthrough(const char* bytes, size_t n) {
    if (!g_active || g_suspended || display_synced()) return;
    std::string out;
    cp437_terminal_text(bytes, n, g_caps.utf8, out);
    display_write(out);
    display_mark_shown();
}

bool display_passthrough() { return g_active && !display_synced(); }

void display_passthrough_erase_line() {
    if (!g_active || g_suspended || display_synced()) return;
    const VideoScreen& now = video_screen();
    bool only_erase = now.cursor_row == g_shown.cursor_row && now.cursor_col == g_shown.cursor_col;
    for (int r = 0; r < VIDEO_ROWS && only_erase; ++r) {
        for (int c = 0; c < VIDEO_COLS && only_erase; ++c) {
            if (now.cells[r][c] == g_shown.cells[r][c]) continue;
            bool erased = r == now.cursor_row && c >= now.cursor_col && now.cells[r][c] == VideoCell{};
            only_erase = erased;
        }
    }
    if (!only_erase) {
        display_present();
        return;
    }
    display_write(g_caps.el);
    display_mark_shown();
}

namespace {
// Every mode the program set, undone in reverse order: the normal screen, colours,
// the cursor shown under the program's last text, then the terminal's settings.
void display_give_back() {
    std::string out;
    if (g_alternate) out += g_caps.sgr0 + g_caps.rmcup;
    out += g_caps.sgr0;
    out += g_caps.cnorm;
    display_park_cursor(out);
    display_write(out);
    tty_restore();
}
}  // namespace

void display_close() {
    if (!g_active) {
        tty_restore();  // keys may have been read without a usable display
        return;
    }
    g_suspended = false;
    display_present();  // the last screen state stays visible
    display_give_back();
    g_alternate = false;
    g_active = false;
}

void display_suspend() {
    if (!g_active || g_suspended) return;
    g_suspended_mode = tty_mode();
    display_give_back();  // the alternate screen is entered again on resume
    g_suspended = true;
}

void display_resume() {
    if (!g_active) return;
    // After our own stop, the mode from before it; after a stop from outside, the
    // mode in force (the shell may have changed the settings meanwhile).
    tty_set_mode(g_suspended ? g_suspended_mode : tty_mode());
    g_suspended = false;
    if (g_alternate) display_write(g_caps.smcup);
    display_invalidate();
    display_present();
}
