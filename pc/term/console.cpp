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
bool g_forced = false;
bool g_stdout_kept = false;  // standard output carries data

// Standard error as a log (console_log_lines).
struct LogLines {
    bool on = false;
    std::string prefix;
    bool open = false;  // a line begun and not yet ended
} g_log;

constexpr size_t CONSOLE_PRINTF_MAX = 1023;

// The same terminal device as the display's (a stream may be another terminal).
bool console_same_terminal(int fd) {
    struct stat a {}, b {};
    if (fstat(fd, &a) != 0 || fstat(tty_fd(), &b) != 0) return false;
    return a.st_rdev == b.st_rdev;
}

// The teletype on the model: cursor advance, wrap past column 79, scroll below row 24.
struct ConsoleCursor {
    int row = video_cursor_row(), col = video_cursor_col();

    void next_line() {
        col = 0;
        if (++row >= VIDEO_ROWS) {
            video_scroll_up(1, 0, 0, VIDEO_ROWS - 1, VIDEO_COLS - 1, VIDEO_BLANK_ATTR);
            row = VIDEO_ROWS - 1;
        }
    }
    void put(uint8_t ch) {
        video_put(row, col, ch, video_get(row, col).attr);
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
        case '\a': video_bell(); break;
        default: put(b); break;
        }
    }
};

void console_to_model(const char* bytes, size_t n) {
    ConsoleCursor cursor;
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
    video_set_cursor(cursor.row, cursor.col);
}

// A terminal the display doesn't draw on (TERM=dumb, or another terminal): the text
// is shown as characters, so no byte of a name acts as a control sequence.
void console_write_terminal(int fd, const char* bytes, size_t n) {
    static const bool utf8 = cp437_locale_is_utf8();
    std::string text;
    cp437_terminal_text(bytes, n, utf8, text);
    (void)io_write_all(fd, text.data(), text.size());
}

void log_write(const char* bytes, size_t n) {
    std::string text;
    for (size_t i = 0; i < n; ++i) {
        if (!g_log.open) text += g_log.prefix;
        text += bytes[i];
        g_log.open = bytes[i] != '\n';
    }
    if (isatty(STDERR_FILENO) == 1)
        console_write_terminal(STDERR_FILENO, text.data(), text.size());
    else
        (void)io_write_all(STDERR_FILENO, text.data(), text.size());
}
}  // namespace

void console_force_screen(bool on) { g_forced = on; }

void console_keep_stdout() { g_stdout_kept = true; }

void console_log_lines(const std::string& prefix) {
    g_log.on = !console_is_screen(STDERR_FILENO) && (isatty(STDERR_FILENO) != 1 || tty_forgone());
    g_log.prefix = prefix;
    g_log.open = false;
}

void console_end_log() {
    if (g_log.on && g_log.open) log_write("\n", 1);
    g_log = LogLines{};
}

bool console_is_screen(int fd) {
    if (fd != STDOUT_FILENO && fd != STDERR_FILENO) return false;
    if (g_forced) return true;
    return display_active() && isatty(fd) == 1 && console_same_terminal(fd);
}

void console_write(int fd, const char* bytes, size_t n) {
    bool for_stdout = fd == STDOUT_FILENO;
    if (for_stdout && g_stdout_kept) fd = STDERR_FILENO;
    if (!console_is_screen(fd)) {
        if (fd == STDOUT_FILENO && g_log.open && io_same_file(STDOUT_FILENO, STDERR_FILENO)) log_write("\n", 1);
        // a failed console write is not reported, as on DOS
        if (g_log.on && fd == STDERR_FILENO) {
            log_write(bytes, n);
        } else if (isatty(fd) == 1) {
            console_write_terminal(fd, bytes, n);
        } else if (for_stdout && std::memchr(bytes, '\a', n) != nullptr) {
            // A bell means nothing in a file or a pipe: it is dropped there.
            std::string text(bytes, n);
            std::erase(text, '\a');
            (void)io_write_all(fd, text.data(), text.size());
        } else {
            (void)io_write_all(fd, bytes, n);
        }
        return;
    }
    // Model changes made before this text decide first whether pass-through goes on.
    if (display_passthrough()) display_present();
    console_to_model(bytes, n);
    if (display_passthrough())
        display_console_passthrough(bytes, n);
    else
        display_present();  // DOS wrote console text at once
}

int console_screen_fd() { return console_is_screen(1) ? 1 : console_is_screen(2) ? 2 : -1; }

void console_puts(int fd, const char* text) { console_write(fd, text, std::strlen(text)); }

void console_printf(int fd, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = text_vformat(CONSOLE_PRINTF_MAX, format, args);
    va_end(args);
    if (!text.empty()) console_write(fd, text.data(), text.size());
}
