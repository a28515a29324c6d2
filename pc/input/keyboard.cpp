// The PC keyboard over the chosen source: a test's scripted keys, the terminal, or
// piped standard input. Piped bytes are the keys as they are, except that LF reads as
// CR (Enter), since scripts type lines; at the pipe's end no key is ever waiting.
//
// A key word with character code 0 is read by the character-code calls as 0 and then
// its scan code; that pending scan code counts as a waiting key. keyboard_read_word()
// with one pending returns it as the word scan << 8.
#include "pc/input/keyboard.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "pc/input/console.h"
#include "pc/term/display.h"
#include "pc/input/keyboard_fd.h"
#include "pc/term/tty.h"

namespace {
KeySource* g_installed = nullptr;
int g_test_fd = -1;
KeyboardFd g_terminal{true};
KeyboardFd g_pipe{false};
int g_pending_scan = -1;
void (*g_end_handler)() = nullptr;

enum class Kind { INSTALLED, TERMINAL, PIPE };

Kind kind() {
    if (g_installed) return Kind::INSTALLED;
    if (g_test_fd < 0 && tty_stdin_is_terminal()) return Kind::TERMINAL;
    return Kind::PIPE;
}

KeySource& source() {
    switch (kind()) {
    case Kind::INSTALLED: return *g_installed;
    case Kind::TERMINAL: g_terminal.use(tty_fd() >= 0 ? tty_fd() : 0); return g_terminal;
    case Kind::PIPE: break;
    }
    g_pipe.use(g_test_fd >= 0 ? g_test_fd : 0);
    return g_pipe;
}

[[noreturn]] void input_ended() {
    if (g_end_handler) g_end_handler();
    display_close();
    std::string text = std::string(program_invocation_short_name) + ": end of input while waiting for a key\n";
    ssize_t ignored = ::write(2, text.data(), text.size());
    (void)ignored;
    std::exit(1);
}

uint16_t next_word() {
    if (!keyboard_wait(-1)) input_ended();
    return source().read();
}

// The stream whose text lands on the screen, for echoes the terminal made itself.
int screen_fd() { return console_is_screen(1) ? 1 : console_is_screen(2) ? 2 : -1; }

void echo_on_screen(const std::string& text) {
    int fd = screen_fd();
    if (fd >= 0 && !text.empty()) console_write(fd, text.data(), text.size());
}

// A line from scripted keys, edited as the console would: Backspace takes back one.
bool read_line_keys(KeySource& keys, std::string& line, size_t limit) {
    display_present();
    bool any = false;
    while (keys.wait(-1)) {
        any = true;
        uint8_t c = uint8_t(keys.read());
        if (c == '\r') {
            echo_on_screen("\r\n");
            return true;
        }
        if (c == 8) {
            if (!line.empty()) {
                line.pop_back();
                echo_on_screen("\b \b");
            }
        } else if (c != 0 && line.size() < limit) {
            line += char(c);
            echo_on_screen(std::string(1, char(c)));
        }
    }
    return any;
}

// After the terminal echoed a line, the screen model learns it too, and the next
// frame is drawn in full since the terminal may have scrolled.
void model_learns_line(const std::string& line) {
    if (display_passthrough()) return;
    echo_on_screen(line + "\r\n");
    display_invalidate();
}
}  // namespace

void keyboard_install(KeySource* source) {
    g_installed = source;
    g_pending_scan = -1;
}

void keyboard_use_fd(int fd) {
    g_test_fd = fd;
    g_pipe.reset();
    g_pending_scan = -1;
}

bool keyboard_wait(int timeout_ms) {
    display_present();
    if (g_pending_scan >= 0) return true;
    return source().wait(timeout_ms);
}

bool keyboard_hit() { return keyboard_wait(0); }

uint16_t keyboard_read_word() {
    if (g_pending_scan >= 0) {
        uint16_t w = keyboard_word(uint8_t(g_pending_scan), 0);
        g_pending_scan = -1;
        return w;
    }
    return next_word();
}

int keyboard_getch() {
    if (g_pending_scan >= 0) {
        int scan = g_pending_scan;
        g_pending_scan = -1;
        return scan;
    }
    uint16_t w = next_word();
    if ((w & 0xFF) == 0) g_pending_scan = w >> 8;
    return w & 0xFF;
}

// The echo is the character itself; a scan code half is not echoed.
int keyboard_getche() {
    bool half = g_pending_scan >= 0;
    int c = keyboard_getch();
    if (!half && c != 0) {
        char ch = char(c);
        console_write(1, &ch, 1);
    }
    return c;
}

bool keyboard_read_line(char* buffer, int size) {
    if (size <= 0) return false;
    g_pending_scan = -1;  // the rest of a cursor key is no text
    std::string line;
    bool got;
    switch (kind()) {
    case Kind::INSTALLED: got = read_line_keys(*g_installed, line, size_t(size - 1)); break;
    case Kind::TERMINAL:
        source();
        got = g_terminal.read_line(line);
        // The line takes at most size - 1 characters: the screen keeps only those, and
        // the redraw takes back what the terminal echoed beyond them.
        if (line.size() > size_t(size - 1)) line.resize(size_t(size - 1));
        if (got) model_learns_line(line);
        break;
    default:
        source();
        got = g_pipe.read_line(line);
        break;
    }
    if (line.size() > size_t(size - 1)) line.resize(size_t(size - 1));
    std::memcpy(buffer, line.c_str(), line.size() + 1);
    return got;
}

void keyboard_flush() {
    if (kind() != Kind::TERMINAL) return;
    source();
    g_terminal.flush();
    g_pending_scan = -1;
}

void keyboard_set_end_handler(void (*handler)()) { g_end_handler = handler; }
