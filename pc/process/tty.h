// The process's controlling terminal and its modes: standard output when that is a
// terminal, else /dev/tty; without one every call here does nothing. The settings
// found at open are kept so every way out can put them back exactly.
#pragma once
#include <termios.h>

#include "pc/process/tty_mode.h"

class Signals;

class Tty {
public:
    // Writes to the terminal watch signals (only those that end the program).
    explicit Tty(Signals& signals) : signals_(signals) {}
    ~Tty();
    Tty(const Tty&) = delete;
    Tty& operator=(const Tty&) = delete;

    // Finds and opens the terminal (once). False when there is none.
    bool open();
    // The run acts as if it had no terminal (--no-screen): open() finds none, and
    // standard input counts as no terminal. Call before open().
    void forgo() { forgone_ = true; }
    bool forgone() const { return forgone_; }
    // The same once the terminal is open (one that can't show the screen): its settings
    // back, and from now on the run has none.
    void give_up();
    bool present() const { return fd_ >= 0; }
    int fd() const { return fd_; }  // -1 without a terminal

    // True when standard input is the terminal, so keys come from fd().
    bool stdin_is_terminal() const;

    // Key mode: no canonical editing, no echo; signals (Ctrl-C) stay on.
    void key_mode();
    // Line mode: the terminal's own line editing and echo, as the shell leaves it.
    void line_mode();
    // Back to the settings found at open().
    void restore();
    // Which mode is in force, so a stop can give the terminal back and the continue put
    // the same mode in force again.
    TtyMode mode() const { return mode_; }
    void set_mode(TtyMode mode);

    // Writes all bytes to the terminal, retrying short writes. False on failure.
    bool write(const char* bytes, unsigned long n);

private:
    void apply(const termios& t);

    Signals& signals_;
    int fd_ = -1;
    bool tried_ = false;
    bool own_fd_ = false;
    bool forgone_ = false;  // --no-screen: no terminal for this run
    termios saved_{};
    TtyMode mode_ = TtyMode::Saved;
};
