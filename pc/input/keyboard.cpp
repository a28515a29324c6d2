// The PC keyboard over the chosen source: a test's scripted keys, the terminal, or
// piped standard input. Piped bytes are the keys as they are, except that LF reads as
// CR (Enter), since scripts type lines, and a CR LF is one Enter; at the pipe's end no
// key is ever waiting.
//
// A key word with character code 0 is read by the character-code calls as 0 and then
// its scan code; that pending scan code counts as a waiting key. keyboard_read_word()
// with one pending returns it as the word scan << 8.
#include "pc/input/keyboard.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <unistd.h>

#include "pc/input/keyboard_fd.h"
#include "pc/process/tty.h"

namespace {
KeySource* g_installed = nullptr;
int g_test_fd = -1;
KeyboardFd g_terminal{true};
KeyboardFd g_pipe{false};
int g_pending_scan = -1;
std::deque<uint16_t> g_ahead;  // keys read past while looking for Esc
constexpr size_t AHEAD_MAX = 16;
std::function<void()> g_end_handler;
void (*g_before_wait)() = nullptr;
KeyOrigin g_origin = KeyOrigin::StandardInput;
bool terminal_only() { return g_origin == KeyOrigin::TerminalOnly; }

// Keys from the terminal only, and there is none: no key ever comes, and a wait for one
// ends at once.
struct NoKeys : KeySource {
    bool wait(int) override { return false; }
    uint16_t read() override { return 0; }
    bool ended() override { return true; }
} g_no_keys;

bool no_keys() { return !g_installed && g_test_fd < 0 && terminal_only() && tty_fd() < 0; }

KeyboardLineSource kind() {
    if (g_installed) return KeyboardLineSource::Keys;
    if (g_test_fd < 0 && (tty_stdin_is_terminal() || terminal_only())) return KeyboardLineSource::Terminal;
    return KeyboardLineSource::Pipe;
}

// The descriptor the terminal's or the pipe's keys are read from.
int terminal_fd() { return tty_fd() >= 0 ? tty_fd() : 0; }
int pipe_fd() { return g_test_fd >= 0 ? g_test_fd : 0; }

KeySource& source() {
    if (no_keys()) return g_no_keys;
    switch (kind()) {
    case KeyboardLineSource::Keys: return *g_installed;
    case KeyboardLineSource::Terminal: g_terminal.use(terminal_fd()); return g_terminal;
    case KeyboardLineSource::Pipe: break;
    }
    g_pipe.use(pipe_fd());
    return g_pipe;
}

void before_wait() {
    if (g_before_wait) g_before_wait();
}

[[noreturn]] void input_ended() {
    if (g_end_handler) g_end_handler();
    std::abort();  // the runtime always sets a handler that ends the program
}

uint16_t next_word() {
    if (!g_ahead.empty()) {
        uint16_t w = g_ahead.front();
        g_ahead.pop_front();
        return w;
    }
    if (!keyboard_wait(-1)) input_ended();
    return source().read();
}
}  // namespace

void keyboard_install(KeySource* source) {
    g_installed = source;
    g_pending_scan = -1;
    g_ahead.clear();
}

void keyboard_set_before_wait(void (*hook)()) { g_before_wait = hook; }

void keyboard_set_origin(KeyOrigin origin) { g_origin = origin; }

bool keyboard_keys_can_come() { return !no_keys(); }

void keyboard_use_fd(int fd) {
    g_test_fd = fd;
    g_pipe.reset();
    g_pending_scan = -1;
    g_ahead.clear();
}

bool keyboard_wait(int timeout_ms) {
    before_wait();
    if (g_pending_scan >= 0 || !g_ahead.empty()) return true;
    return source().wait(timeout_ms);
}

bool keyboard_take_key(int code) {
    KeySource& keys = source();
    while (keys.wait(0)) {
        uint16_t w = keys.read();
        if ((w & 0xFF) == code) return true;
        if (g_ahead.size() < AHEAD_MAX) g_ahead.push_back(w);
    }
    return false;
}

int keyboard_poll_fd() {
    if (kind() == KeyboardLineSource::Keys) return -1;
    KeySource& keys = source();
    if (keys.ended()) return -1;
    return kind() == KeyboardLineSource::Terminal ? terminal_fd() : pipe_fd();
}

bool keyboard_hit() { return keyboard_wait(0); }

uint16_t keyboard_read_word() {
    if (g_pending_scan >= 0) {
        uint16_t w = key_extended(uint8_t(g_pending_scan));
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

bool keyboard_scan_pending() { return g_pending_scan >= 0; }

KeyboardLineSource keyboard_begin_line() {
    g_pending_scan = -1;
    return kind();
}

void keyboard_flush() {
    if (kind() != KeyboardLineSource::Terminal || no_keys()) return;
    source();
    g_terminal.flush();
    g_pending_scan = -1;
    g_ahead.clear();
}

void keyboard_set_end_handler(std::function<void()> handler) { g_end_handler = std::move(handler); }
