// Console streams. On the terminal, text lands on the screen model as the PC's
// teletype output wrote it (each character keeps the cell's attribute); redirected,
// a stream gets exactly its bytes.
#include "pc/term/console.h"

#include <cstdarg>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "pc/process/io.h"
#include "pc/term/cp437.h"
#include "pc/term/display.h"
#include "pc/term/text_format.h"
#include "pc/process/tty.h"
#include "pc/term/video.h"

namespace {
constexpr size_t CONSOLE_PRINTF_MAX = 1023;

// The teletype on the model: cursor advance, wrap past column 79, scroll below row 24.
struct ConsoleCursor {
    Video& video;
    int row = video.cursor_row(), col = video.cursor_col();

    void next_line() {
        col = 0;
        if (++row >= VIDEO_ROWS) {
            video.scroll_up(1, 0, 0, VIDEO_ROWS - 1, VIDEO_COLS - 1, VIDEO_BLANK_ATTR);
            row = VIDEO_ROWS - 1;
        }
    }
    void put(uint8_t ch) {
        video.put(row, col, ch, video.get(row, col).attr);
        if (++col >= VIDEO_COLS) next_line();
    }
    void write(uint8_t b) {
        switch (b) {
        case '\n': next_line(); break;  // DOS text mode writes CR LF
        case '\r': col = 0; break;
        case '\t':
            do put(' ');
            while (col % 8 != 0);
            break;
        case '\b':
            if (col > 0) --col;
            break;
        case '\a': video.bell(); break;
        default: put(b); break;
        }
    }
};

}  // namespace

void Console::to_model(const char* bytes, size_t n) {
    ConsoleCursor cursor{video_};
    for (size_t i = 0; i < n;) {
        uint8_t code = 0;
        size_t len = cp437_take_utf8(bytes + i, n - i, code);
        if (len != 0) {
            cursor.put(code);
            i += len;
        } else {
            cursor.write(uint8_t(bytes[i++]));
        }
    }
    video_.set_cursor(cursor.row, cursor.col);
}

namespace {

// A terminal the display doesn't draw on (TERM=dumb, or another terminal): the text
// is shown as characters, so no byte of a name acts as a control sequence.
void console_write_terminal(Signals& signals, int fd, const char* bytes, size_t n) {
    static const bool utf8 = cp437_locale_is_utf8();
    std::string text;
    cp437_terminal_text(bytes, n, utf8, text);
    (void)io_write_all(signals, fd, text.data(), text.size());
}

}  // namespace

// The same terminal device as the display's (a stream may be another terminal).
bool Console::same_terminal(int fd) const {
    struct stat a {}, b {};
    if (fstat(fd, &a) != 0 || fstat(tty_.fd(), &b) != 0) return false;
    return a.st_rdev == b.st_rdev;
}

void Console::log_write(const char* bytes, size_t n) {
    std::string text;
    for (size_t i = 0; i < n; ++i) {
        if (!log_.open) text += log_.prefix;
        text += bytes[i];
        log_.open = bytes[i] != '\n';
    }
    if (isatty(STDERR_FILENO) == 1)
        console_write_terminal(signals_, STDERR_FILENO, text.data(), text.size());
    else
        (void)io_write_all(signals_, STDERR_FILENO, text.data(), text.size());
}

void Console::log_lines(const std::string& prefix) {
    log_.on = !is_screen(STDERR_FILENO) && (isatty(STDERR_FILENO) != 1 || tty_.forgone());
    log_.prefix = prefix;
    log_.open = false;
}

void Console::end_log() {
    if (log_.on && log_.open) log_write("\n", 1);
    log_ = LogLines{};
}

bool Console::is_screen(int fd) const {
    if (fd != STDOUT_FILENO && fd != STDERR_FILENO) return false;
    if (screen_ && screen_()) return true;
    return display_.active() && isatty(fd) == 1 && same_terminal(fd);
}

void Console::write(int fd, const char* bytes, size_t n) {
    bool for_stdout = fd == STDOUT_FILENO;
    if (for_stdout && stdout_kept_) fd = STDERR_FILENO;
    if (!is_screen(fd)) {
        if (fd == STDOUT_FILENO && log_.open && io_same_file(STDOUT_FILENO, STDERR_FILENO)) log_write("\n", 1);
        // a failed console write is not reported, as on DOS
        if (log_.on && fd == STDERR_FILENO) {
            log_write(bytes, n);
        } else if (isatty(fd) == 1) {
            console_write_terminal(signals_, fd, bytes, n);
        } else if (for_stdout && std::memchr(bytes, '\a', n) != nullptr) {
            // A bell means nothing in a file or a pipe: it is dropped there.
            std::string text(bytes, n);
            std::erase(text, '\a');
            (void)io_write_all(signals_, fd, text.data(), text.size());
        } else {
            (void)io_write_all(signals_, fd, bytes, n);
        }
        return;
    }
    // Model changes made before this text decide first whether pass-through goes on.
    if (display_.passthrough()) display_.present();
    to_model(bytes, n);
    if (display_.passthrough())
        display_.console_passthrough(bytes, n);
    else
        display_.present();  // DOS wrote console text at once
}

int Console::screen_fd() const { return is_screen(1) ? 1 : is_screen(2) ? 2 : -1; }

void Console::puts(int fd, const char* text) { write(fd, text, std::strlen(text)); }

void Console::printf(int fd, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = text_vformat(CONSOLE_PRINTF_MAX, format, args);
    va_end(args);
    if (!text.empty()) write(fd, text.data(), text.size());
}
