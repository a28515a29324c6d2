// The process's controlling terminal and its modes: standard output when that is a
// terminal, else /dev/tty; without one every call here does nothing.
#pragma once

// Finds and opens the terminal (once). False when there is none.
bool tty_open();
// The run acts as if it had no terminal (--no-screen): tty_open() finds none, and
// standard input counts as no terminal. Call before tty_open().
void tty_forgo();
bool tty_forgone();
// The same once the terminal is open (one that can't show the screen): its settings
// back, and from now on the run has none.
void tty_give_up();
bool tty_present();
int tty_fd();  // -1 without a terminal

// True when standard input is the terminal, so keys come from tty_fd().
bool tty_stdin_is_terminal();

// Key mode: no canonical editing, no echo; signals (Ctrl-C) stay on.
void tty_key_mode();
// Line mode: the terminal's own line editing and echo, as the shell leaves it.
void tty_line_mode();
// Back to the settings found at tty_open().
void tty_restore();

// Writes all bytes to the terminal, retrying short writes. False on failure.
bool tty_write(const char* bytes, unsigned long n);
