// The PC keyboard over the chosen source: a test's scripted keys, the terminal, or
// piped standard input. Piped bytes are the keys as they are, except that LF reads as
// CR (Enter), since scripts type lines, and a CR LF is one Enter; at the pipe's end no
// key is ever waiting.
//
// A key word with character code 0 is read by the character-code calls as 0 and then
// its scan code; that pending scan code counts as a waiting key. read_word() with one
// pending returns it as the word scan << 8.
#include "pc/input/keyboard.h"

#include <cstdlib>

#include "pc/process/tty.h"

namespace {
constexpr size_t AHEAD_MAX = 16;
}

bool Keyboard::no_keys() const { return !script_ && key_fd_ < 0 && terminal_only() && tty_.fd() < 0; }

KeyboardLineSource Keyboard::kind() const {
    if (script_) return KeyboardLineSource::Keys;
    if (key_fd_ < 0 && (tty_.stdin_is_terminal() || terminal_only())) return KeyboardLineSource::Terminal;
    return KeyboardLineSource::Pipe;
}

// The descriptor the terminal's keys are read from.
int Keyboard::terminal_fd() const { return tty_.fd() >= 0 ? tty_.fd() : 0; }

KeySource& Keyboard::source() {
    if (no_keys()) return no_keys_;
    switch (kind()) {
    case KeyboardLineSource::Keys: return *script_;
    case KeyboardLineSource::Terminal: terminal_.use(terminal_fd()); return terminal_;
    case KeyboardLineSource::Pipe: break;
    }
    pipe_.use(pipe_fd());
    return pipe_;
}

void Keyboard::input_ended() {
    if (end_handler_) end_handler_();
    std::abort();  // the runtime always sets a handler that ends the program
}

uint16_t Keyboard::next_word() {
    if (!ahead_.empty()) {
        uint16_t w = ahead_.front();
        ahead_.pop_front();
        return w;
    }
    if (!wait(-1)) input_ended();
    return source().read();
}

bool Keyboard::wait(int timeout_ms) {
    if (before_wait_) before_wait_();
    if (pending_scan_ >= 0 || !ahead_.empty()) return true;
    return source().wait(timeout_ms);
}

bool Keyboard::take_key(int code) {
    KeySource& keys = source();
    while (keys.wait(0)) {
        uint16_t w = keys.read();
        if ((w & 0xFF) == code) return true;
        if (ahead_.size() < AHEAD_MAX) ahead_.push_back(w);
    }
    return false;
}

int Keyboard::poll_fd() {
    if (kind() == KeyboardLineSource::Keys) return -1;
    KeySource& keys = source();
    if (keys.ended()) return -1;
    return kind() == KeyboardLineSource::Terminal ? terminal_fd() : pipe_fd();
}

uint16_t Keyboard::read_word() {
    if (pending_scan_ >= 0) {
        uint16_t w = key_extended(uint8_t(pending_scan_));
        pending_scan_ = -1;
        return w;
    }
    return next_word();
}

int Keyboard::getch() {
    if (pending_scan_ >= 0) {
        int scan = pending_scan_;
        pending_scan_ = -1;
        return scan;
    }
    uint16_t w = next_word();
    if ((w & 0xFF) == 0) pending_scan_ = w >> 8;
    return w & 0xFF;
}

KeyboardLineSource Keyboard::begin_line() {
    pending_scan_ = -1;
    return kind();
}

void Keyboard::flush() {
    if (kind() != KeyboardLineSource::Terminal || no_keys()) return;
    source();
    terminal_.flush();
    pending_scan_ = -1;
    ahead_.clear();
}
