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
#include "pc/process/lifecycle.h"
#include "pc/term/terminfo_caps.h"
#include "pc/process/tty.h"
#include "pc/term/video.h"

void Display::write(const std::string& bytes) {
    if (!bytes.empty()) tty_.write(bytes.data(), bytes.size());
}

void Display::read_size() {
    winsize size{};
    if (ioctl(tty_.fd(), TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        caps_.rows = size.ws_row;
        caps_.cols = size.ws_col;
    } else {
        caps_.rows = VIDEO_ROWS;
        caps_.cols = VIDEO_COLS;
    }
}

void Display::mark_shown() {
    shown_ = video_.screen();
    shown_generation_ = video_.generation();
    front_.bells = video_.bell_count();
}

// Forgets where the terminal's cursor is and which attribute is in force.
void Display::forget_state(RenderFront& front) {
    front.pen_known = false;
    front.cursor_row = front.cursor_col = -1;
}

// A terminal smaller than the PC screen shows what fits, and on its last row says so:
// the cut-off part would otherwise be missed without a word.
void Display::size_notice(std::string& out) {
    if (caps_.rows >= VIDEO_ROWS && caps_.cols >= VIDEO_COLS) return;
    char text[128];
    int n = std::snprintf(text, sizeof text, "Terminal is %dx%d; %s needs %dx%d", caps_.cols, caps_.rows,
                          program_.c_str(), VIDEO_COLS, VIDEO_ROWS);
    n = std::clamp(n, 0, std::min(caps_.cols, int(sizeof text) - 1));
    int row = caps_.rows - 1;
    out += caps_.cup(row, 0) + caps_.sgr0 + caps_.rev;
    out.append(text, size_t(n));
    out += caps_.sgr0;
    if (n < caps_.cols) out += caps_.el;
    // That row now shows the notice, not the model: the next frame redraws it.
    if (row < VIDEO_ROWS) front_.stale[row] = true;
    forget_state(front_);
    out += caps_.cup(std::min(video_.cursor_row(), row), std::min(video_.cursor_col(), caps_.cols - 1));
}

// Cursor under the program's last text and a fresh line for the shell's prompt.
void Display::park_cursor(std::string& out) {
    if (alternate_ || normal_ != NormalScreen::Synced) return;
    int row = std::min(video_.cursor_row(), caps_.rows - 1), col = std::min(video_.cursor_col(), caps_.cols - 1);
    out += caps_.cup(row, col);
    if (col != 0) out += "\r\n";
}
bool Display::open() {
    if (active_) return true;
    if (!tty_.open()) return false;
    if (!loaded_) {
        loaded_ = true;
        caps_ = render_ansi_caps();
        TerminfoResult result = terminfo_caps_load(tty_.fd(), caps_);
        if (result == TerminfoResult::Unknown) caps_ = render_ansi_caps();
        usable_ = result != TerminfoResult::NoCursor;
        caps_.utf8 = cp437_locale_is_utf8();
        monochrome_ = std::getenv("NO_COLOR") || caps_.colors < 8;
        if (monochrome_) caps_.colors = 0;
    }
    // Key reads may change the terminal's settings even when nothing can be drawn
    // (TERM=dumb): every way out puts them back.
    if (!registered_) {
        registered_ = true;
        undo_.push({[this] { close(); }, [this] { suspend(); }, [this] { resume(); }});
    }
    if (!usable_) return false;  // the model lives in memory only
    read_size();
    if (monochrome_) video_.set_mode(7);
    front_ = RenderFront{};
    alternate_ = false;
    normal_ = NormalScreen::Passthrough;
    mark_shown();
    active_ = true;
    return true;
}

void Display::present() {
    if (!active_ || suspended_) return;
    std::string out;
    if (!synced()) {
        if (video_.generation() == shown_generation_) return;
        if (video_.bell_count() != front_.bells && video_same_cells(video_.screen(), shown_)) {
            // Only the bell rang: the text on the terminal still stands.
            out += caps_.bel;
            mark_shown();
            write(out);
            return;
        }
        // The program drew on the screen itself: from now on the model owns it.
        normal_ = NormalScreen::Synced;
        front_.known = false;
    }
    render_frame(front_, video_.screen(), video_.bell_count(), caps_, out);
    if (!out.empty()) size_notice(out);
    write(out);
}

void Display::redraw() {
    invalidate();
    present();
}

void Display::invalidate() {
    if (!active_) return;
    read_size();
    front_.known = false;
    normal_front_.known = false;
    forget_state(front_);
}

// Draws on the other screen from now on; `front` is what that screen shows. The bells
// already sounded stay sounded.
void Display::switch_screen(bool alternate, RenderFront front) {
    front.bells = front_.bells;
    front_ = front;
    forget_state(front_);
    alternate_ = alternate;
}
void Display::enter_alternate() {
    if (!active_ || alternate_) return;
    std::string out = caps_.smcup + caps_.sgr0 + caps_.clear;
    normal_front_ = front_;
    RenderFront cleared = front_;
    cleared.known = false;
    switch_screen(true, cleared);
    write(out);
}

void Display::leave_alternate() {
    if (!active_ || !alternate_) return;
    write(caps_.sgr0 + caps_.rmcup);
    switch_screen(false, normal_front_);
    if (caps_.rmcup.empty()) {
        // No second screen to go back to: the normal screen shows the windows, so redraw it.
        normal_ = NormalScreen::Synced;
        front_.known = false;
    } else if (normal_ == NormalScreen::Passthrough) {
        mark_shown();  // the shell's screen is back as it was
    }
}

void Display::console_passthrough(const char* bytes, size_t n) {
    if (!active_ || suspended_ || synced()) return;
    std::string out;
    cp437_terminal_text(bytes, n, caps_.utf8, out);
    write(out);
    mark_shown();
}

bool Display::passthrough() const { return active_ && !synced(); }

void Display::passthrough_erase_line() {
    if (!active_ || suspended_ || synced()) return;
    const VideoScreen& now = video_.screen();
    bool only_erase = now.cursor_row == shown_.cursor_row && now.cursor_col == shown_.cursor_col;
    for (int r = 0; r < VIDEO_ROWS && only_erase; ++r) {
        for (int c = 0; c < VIDEO_COLS && only_erase; ++c) {
            if (now.cells[r][c] == shown_.cells[r][c]) continue;
            bool erased = r == now.cursor_row && c >= now.cursor_col && now.cells[r][c] == VideoCell{};
            only_erase = erased;
        }
    }
    if (!only_erase) {
        present();
        return;
    }
    write(caps_.el);
    mark_shown();
}

// Every mode the program set, undone in reverse order: the normal screen, colours,
// the cursor shown under the program's last text, then the terminal's settings.
void Display::give_back() {
    std::string out;
    if (alternate_) out += caps_.sgr0 + caps_.rmcup;
    out += caps_.sgr0;
    out += caps_.cnorm;
    park_cursor(out);
    write(out);
    tty_.restore();
}
void Display::close() {
    if (!active_) {
        tty_.restore();  // keys may have been read without a usable display
        return;
    }
    suspended_ = false;
    present();  // the last screen state stays visible
    give_back();
    alternate_ = false;
    active_ = false;
}

void Display::suspend() {
    if (!active_ || suspended_) return;
    suspended_mode_ = tty_.mode();
    give_back();  // the alternate screen is entered again on resume
    suspended_ = true;
}

void Display::resume() {
    if (!active_) return;
    // After our own stop, the mode from before it; after a stop from outside, the
    // mode in force (the shell may have changed the settings meanwhile).
    tty_.set_mode(suspended_ ? suspended_mode_ : tty_.mode());
    suspended_ = false;
    if (alternate_) write(caps_.smcup);
    invalidate();
    present();
}
