// The PC keyboard, in key words (pc/input/keys.h). The character-code reads give a key
// without a character as 0 followed by its scan code.
//
// Keys come from the terminal (decoded escape sequences), or, when standard input is
// not a terminal, from its bytes in order; tests install a scripted source. Nothing
// here draws: whoever shows the screen installs the "before waiting" hook, so the
// screen is up to date whenever the program waits for a key.
#pragma once
#include <cstdint>
#include <functional>

#include "pc/input/key_source.h"

// nullptr puts the real source back.
void keyboard_install(KeySource* source);

// Where the keys come from. StandardInput, the start: the terminal when standard
// input is one, else standard input's bytes (a menu run with its keys piped in).
// TerminalOnly: the controlling terminal and nothing else, for a run whose standard
// input is not the user's (a batch run inside a `while read` loop, a program read from
// standard input); without a terminal no key ever comes, and keyboard_keys_can_come()
// tells a question to take its answer without asking.
enum class KeyOrigin { StandardInput, TerminalOnly };
void keyboard_set_origin(KeyOrigin origin);
// False when no key can ever come (keys from the terminal only, and there is none).
bool keyboard_keys_can_come();

// Called before every wait for a key (the display draws its frame there).
void keyboard_set_before_wait(void (*hook)());

// A character code is waiting; never blocks.
bool keyboard_hit();
// Waits up to timeout_ms for a key, running the before-waiting hook first. True when
// one is waiting.
bool keyboard_wait(int timeout_ms);
// One character code without echo, waiting for it.
int keyboard_getch();
// The next character code read is the scan code half of a key without a character.
bool keyboard_scan_pending();
// One whole key word, waiting for it.
uint16_t keyboard_read_word();
// While a transfer runs: true when the key with character code `code` was typed (the
// caller's stop key). Other keys typed meanwhile are kept (up to 16, as in the PC's
// keyboard buffer) for the reads after it. Never blocks.
bool keyboard_take_key(int code);
// The descriptor keys arrive on, to watch in a poll beside other waits; -1 when there
// is none to watch (scripted keys, input that has ended).
int keyboard_poll_fd();
// Discards typed-ahead keys, on a terminal only (piped keys are never discarded).
void keyboard_flush();

// Where the keys of a typed line come from: a test's script, the terminal (both give
// the character set's codes), or a pipe (whose bytes are the keys as they are).
enum class KeyboardLineSource { Keys, Terminal, Pipe };
// Starts a line: the rest of a cursor key pending is no text.
KeyboardLineSource keyboard_begin_line();

// Called when a read must wait for a key but input has ended. It must not return (the
// runtime's gives the terminal back, says so on standard error and ends with 1).
void keyboard_set_end_handler(std::function<void()> handler);

// For tests: keys come from fd as from piped standard input (-1: back to normal).
void keyboard_use_fd(int fd);
