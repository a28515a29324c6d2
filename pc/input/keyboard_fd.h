// Keys read from a file descriptor: the terminal in key mode, its escape sequences
// decoded (pc/input/keys), or a pipe whose bytes are the keys. Used by pc/input/keyboard.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>

#include "pc/input/key_source.h"

class Signals;
class Tty;

class KeyboardFd : public KeySource {
public:
    // terminal: the terminal's keys, read in its key mode; else a pipe's bytes. The
    // waits watch signals.
    KeyboardFd(bool terminal, Tty& tty, Signals& signals) : terminal_(terminal), tty_(tty), signals_(signals) {}

    // Reads from fd from now on; a new fd starts with nothing queued.
    void use(int fd);

    bool wait(int timeout_ms) override;
    uint16_t read() override;
    bool ended() override;

    // Drops typed-ahead input (the terminal's and what is queued here).
    void flush();

private:
    void reset();  // no fd, nothing read or queued
    bool fill(int timeout_ms);
    void decode(bool timed_out);
    bool partial() const { return head_ < tail_; }

    static constexpr size_t CAPACITY = 256;
    bool terminal_;
    Tty& tty_;
    Signals& signals_;
    int fd_ = -1;
    bool eof_ = false;
    bool key_mode_ = false;
    bool after_cr_ = false;  // the last piped byte read was a CR
    unsigned char bytes_[CAPACITY];
    size_t head_ = 0, tail_ = 0;
    int64_t bytes_at_ = 0;  // when the last bytes came, for the Esc time
    std::deque<uint16_t> keys_;
};
