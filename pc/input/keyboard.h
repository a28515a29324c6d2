// The PC keyboard, in key words (pc/input/keys.h). The character-code reads give a key
// without a character as 0 followed by its scan code.
//
// Keys come from the terminal (decoded escape sequences), or, when standard input is
// not a terminal, from its bytes in order; a test gives a scripted source or a pipe of
// its own. Nothing here draws: whoever shows the screen sets the "before waiting"
// action, so the screen is up to date whenever the program waits for a key.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>

#include "pc/input/key_source.h"
#include "pc/input/keyboard_fd.h"

class Signals;
class Tty;

// Where the keys come from. StandardInput, the start: the terminal when standard
// input is one, else standard input's bytes (a menu run with its keys piped in).
// TerminalOnly: the controlling terminal and nothing else, for a run whose standard
// input is not the user's (a batch run inside a `while read` loop, a program read from
// standard input); without a terminal no key ever comes, and keys_can_come() tells a
// question to take its answer without asking.
enum class KeyOrigin { StandardInput, TerminalOnly };

// Where the keys of a typed line come from: a test's script, the terminal (both give
// the character set's codes), or a pipe (whose bytes are the keys as they are).
enum class KeyboardLineSource { Keys, Terminal, Pipe };

class Keyboard {
public:
    // script: a test's keys instead of the terminal's or standard input's; key_fd: keys
    // from that descriptor as from piped standard input (-1: standard input). The waits
    // for keys watch signals.
    Keyboard(Tty& tty, Signals& signals, KeySource* script = nullptr, int key_fd = -1)
        : tty_(tty), script_(script), key_fd_(key_fd), terminal_(true, tty, signals), pipe_(false, tty, signals) {}
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    void set_origin(KeyOrigin origin) { origin_ = origin; }
    // False when no key can ever come (keys from the terminal only, and there is none).
    bool keys_can_come() const { return !no_keys(); }

    // Run before every wait for a key (the display draws its frame there).
    void set_before_wait(std::function<void()> action) { before_wait_ = std::move(action); }
    // Run when a read must wait for a key but input has ended. It must not return (the
    // runtime's gives the terminal back, says so on standard error and ends with 1).
    void set_end_handler(std::function<void()> handler) { end_handler_ = std::move(handler); }

    // A character code is waiting; never blocks.
    bool hit() { return wait(0); }
    // Waits up to timeout_ms for a key, running the before-waiting action first. True
    // when one is waiting.
    bool wait(int timeout_ms);
    // One character code without echo, waiting for it.
    int getch();
    // The next character code read is the scan code half of a key without a character.
    bool scan_pending() const { return pending_scan_ >= 0; }
    // One whole key word, waiting for it.
    uint16_t read_word();
    // While a transfer runs: true when the key with character code `code` was typed (the
    // caller's stop key). Other keys typed meanwhile are kept (up to 16, as in the PC's
    // keyboard buffer) for the reads after it. Never blocks.
    bool take_key(int code);
    // The descriptor keys arrive on, to watch in a poll beside other waits; -1 when there
    // is none to watch (scripted keys, input that has ended).
    int poll_fd();
    // Discards typed-ahead keys, on a terminal only (piped keys are never discarded).
    void flush();

    // Starts a line: the rest of a cursor key pending is no text.
    KeyboardLineSource begin_line();

private:
    // Keys from the terminal only, and there is none: no key ever comes, and a wait for
    // one ends at once.
    struct NoKeys : KeySource {
        bool wait(int) override { return false; }
        uint16_t read() override { return 0; }
        bool ended() override { return true; }
    };

    bool terminal_only() const { return origin_ == KeyOrigin::TerminalOnly; }
    bool no_keys() const;
    KeyboardLineSource kind() const;
    int terminal_fd() const;
    int pipe_fd() const { return key_fd_ >= 0 ? key_fd_ : 0; }
    KeySource& source();
    [[noreturn]] void input_ended();
    uint16_t next_word();

    Tty& tty_;
    KeySource* script_;
    int key_fd_;
    KeyboardFd terminal_;
    KeyboardFd pipe_;
    NoKeys no_keys_;
    int pending_scan_ = -1;
    std::deque<uint16_t> ahead_;  // keys read past while looking for the stop key
    std::function<void()> end_handler_;
    std::function<void()> before_wait_;
    KeyOrigin origin_ = KeyOrigin::StandardInput;
};
