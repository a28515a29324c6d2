// The PC keyboard. A key word holds the scan code in its high byte and the character
// code in its low byte; keys without a character (arrows, function keys) have 0 there.
// The character-code reads give such a key as 0 followed by its scan code.
//
// Keys come from the terminal (decoded escape sequences), or, when standard input is
// not a terminal, from its bytes in order; tests install a scripted source.
#pragma once
#include <cstdint>

namespace keyboard_scan {
constexpr uint8_t ESC = 0x01, BACKSPACE = 0x0E, TAB = 0x0F, ENTER = 0x1C, SPACE = 0x39;
constexpr uint8_t F1 = 0x3B, F10 = 0x44, F11 = 0x85, F12 = 0x86;
constexpr uint8_t HOME = 0x47, UP = 0x48, PGUP = 0x49, LEFT = 0x4B, RIGHT = 0x4D;
constexpr uint8_t END = 0x4F, DOWN = 0x50, PGDN = 0x51, INS = 0x52, DEL = 0x53;
constexpr uint8_t SHIFT_TAB = 0x0F;  // with character code 0
}  // namespace keyboard_scan

constexpr uint16_t keyboard_word(uint8_t scan, uint8_t ch) { return uint16_t(scan << 8 | ch); }

struct KeySource {
    virtual ~KeySource() = default;
    // Waits up to timeout_ms (negative: no limit) for a key. True when one is ready.
    // At the end of input it returns false once the timeout has passed.
    virtual bool wait(int timeout_ms) = 0;
    // The next key word; only after wait() said one is ready.
    virtual uint16_t read() = 0;
    // No key will ever come again.
    virtual bool ended() = 0;
};

// nullptr puts the real source back.
void keyboard_install(KeySource* source);

// A character code is waiting; never blocks.
bool keyboard_hit();
// Waits up to timeout_ms for a key, showing the screen first. True when one is waiting.
bool keyboard_wait(int timeout_ms);
// One character code without echo, waiting for it.
int keyboard_getch();
// One character code, echoed at the cursor.
int keyboard_getche();
// One whole key word, waiting for it.
uint16_t keyboard_read_word();
// A line with the terminal's own editing and echo, at most size - 1 characters,
// without its line end. False when input has ended before a line.
bool keyboard_read_line(char* buffer, int size);
// Discards typed-ahead keys, on a terminal only (piped keys are never discarded).
void keyboard_flush();

// Called when a read must wait for a key but input has ended. It must not return;
// the default gives the terminal back, says so on standard error and exits with 1.
void keyboard_set_end_handler(void (*handler)());

// For tests: keys come from fd as from piped standard input (-1: back to normal).
void keyboard_use_fd(int fd);
