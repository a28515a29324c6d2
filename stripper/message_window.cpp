/*
 * Shows warnings and errors in a window while keeping the same words as one plain line. Each text
 * or value goes to the window and into text_; when the message is complete, tell() writes the line
 * to standard error if no screen shows the window. If one does, the line can be kept in the
 * runtime and written by say_kept_message at the end. Closing tells whatever has not been told
 * yet.
 */
#include "stripper/message_window.h"

#include <unistd.h>
#include <vector>

#include "pc/input/keyboard.h"
#include "pc/term/console.h"
#include "pc/term/cp437.h"
#include "pc/term/display.h"
#include "screen/runtime.h"

namespace veltra {

namespace {

// A fixed text as the formatter showed it: "%%" is one '%'.
std::string shown_fixed(const char* fixed) {
    // "50%% done" becomes "50% done", and a lone percent sign stays. The result is printed through
    // "%s", so it is not read as a format again.
    std::string shown;
    for (const char* p = fixed; *p; ++p) {
        shown += *p;
        if (p[0] == '%' && p[1] == '%') ++p;
    }
    return shown;
}

void write_line(Runtime& rt, const std::string& line) {
    std::string out = "veltra: " + line + "\n";
    rt.console.write(STDERR_FILENO, out.data(), out.size());
}

}  // namespace

bool message_windows_seen(Runtime& rt) { return rt.display.active() || rt.console.is_screen(STDERR_FILENO); }

// The window may fail to open, leaving window_ null. tell, close and keep_for_the_end allow for
// that, but value reads the window's fields, so test for an open window before writing.
MessageWindow::MessageWindow(Runtime& runtime, const char* title, bool follow_cursor, int col, int width)
    : rt(runtime),
      window_(wn_open(rt.windows, 800, layout::MESSAGE_ROW, col, width, layout::MESSAGE_HEIGHT, layout::MESSAGE_TEXT_ATTR,
                      layout::MESSAGE_FRAME_ATTR)) {
    if (window_ == nullptr) return;
    wn_titla(window_, title, layout::MESSAGE_TITLE_ATTR);
    if (follow_cursor) wn_sync(window_, 1);
}

MessageWindow::~MessageWindow() { close(); }

void MessageWindow::locate(int row, int col) {
    wn_locate(window_, row, col);
    text_ += ' ';  // a new place in the window: the line keeps the words apart
}

void MessageWindow::text(int row, int col, const char* fixed) {
    locate(row, col);
    text(fixed);
}

void MessageWindow::text(const char* fixed) {
    std::string shown = shown_fixed(fixed);
    wn_printf(window_, "%s", shown.c_str());
    text_ += shown;
}

void MessageWindow::value(const char* value, int keep_after) {
    // The screen shows a name in code page 437; the line keeps it as it is.
    std::string shown = cp437_from_utf8(value);
    // The cells left in the row after holding back keep_after for what follows. With keep_after 0,
    // or room under 8, the value is not shortened.
    int room = window_->width - window_->cur_col - keep_after;
    if (keep_after > 0 && room >= 8 && int(shown.size()) > room) {
        // Cuts the middle, keeping both ends of a name. In a width of 60 at column 20 with
        // keep_after 10, room is 30: 13 characters, three dots and 14 more.
        size_t head = size_t(room - 3) / 2, tail = size_t(room - 3) - head;
        shown = shown.substr(0, head) + "..." + shown.substr(shown.size() - tail);
    }
    wn_printf(window_, "%s", shown.c_str());
    // The line gets the whole value, even when the window shows it cut.
    text_ += value;
}

void MessageWindow::bell() { wn_printf(window_, "\a"); }

// Resets told_ as well, so the next message in the same window is told in its turn.
void MessageWindow::clear() {
    wn_clr(window_);
    text_.clear();
    told_ = false;
    told_line_.clear();
}

std::string MessageWindow::line() const {
    std::string line;
    for (char c : text_) {
        unsigned char u = static_cast<unsigned char>(c);
        bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (blank) {
            if (!line.empty() && line.back() != ' ') line += ' ';
        } else {
            // Control characters become '?', so the message stays one line. Bytes from 0x80 up
            // pass unchanged, which keeps UTF-8 names whole.
            line += (u < 0x20 || u == 0x7F) ? '?' : c;
        }
    }
    if (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

std::string MessageWindow::named_line() const {
    std::string text = line();
    if (about_.empty() || text.find(about_) != std::string::npos) return text;
    return about_ + ": " + text;
}

void MessageWindow::tell() {
    // Only the first call counts until clear(), so close() doesn't repeat a line. Text added after
    // it is not in the told line.
    if (window_ == nullptr || told_ || text_.empty()) return;
    told_ = true;
    told_line_ = named_line();
    if (!message_windows_seen(rt)) write_line(rt, told_line_);
}

// Call before waiting for a key: true means none can come and the given answer holds. The answer
// is added before tell(), so it shows in the line.
bool MessageWindow::answered_without_terminal(const char* answer) {
    if (rt.keyboard.keys_can_come()) return false;
    text_ += std::string(" (no terminal: ") + answer + ")";
    tell();
    return true;
}

void MessageWindow::keep_for_the_end() {
    // There is one kept line, and a later message replaces it; the notes of say_at_the_end add up
    // instead.
    if (window_ != nullptr && message_windows_seen(rt)) rt.veltra.kept_line = told_ ? told_line_ : named_line();
}

void MessageWindow::close() {
    if (window_ == nullptr) return;
    // A way out may have closed every window already (a test's exit unwinds to here).
    bool still_open = false;
    // Compares pointers along the open windows without reading through window_, which may already
    // be gone.
    for (wcb* w = wn_top(rt.windows); w != nullptr; w = w->below) still_open = still_open || w == window_;
    if (still_open) {
        tell();
        wn_close(window_);
    }
    window_ = nullptr;
}

void say_at_the_end(Runtime& rt, const std::string& line) {
    if (message_windows_seen(rt)) rt.veltra.kept_notes.push_back(line);
    else write_line(rt, line);
}

// Notes come first, the kept line last. Both are emptied, so a second call writes nothing.
void say_kept_message(Runtime& rt) {
    for (const std::string& note : rt.veltra.kept_notes) write_line(rt, note);
    rt.veltra.kept_notes.clear();
    if (rt.veltra.kept_line.empty()) return;
    write_line(rt, rt.veltra.kept_line);
    rt.veltra.kept_line.clear();
}

}  // namespace veltra
