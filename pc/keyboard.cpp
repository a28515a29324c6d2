// Placeholder until the keyboard lands: only an installed source gives keys.
#include "pc/keyboard.h"

#include <cstdio>
#include <cstdlib>

namespace {
KeySource* g_source = nullptr;
// The scan code half still owed to keyboard_getch(), 0 to 255, or -1 when none is.
int g_pending_scan = -1;
void (*g_end_handler)() = nullptr;

[[noreturn]] void keyboard_input_ended() {
    // If the handler returns, the program still ends here with status 1.
    if (g_end_handler) g_end_handler();
    std::fputs("no more input\n", stderr);
    std::exit(1);
}
}  // namespace

// A scan code left over from the old source must not be read as the new one's.
void keyboard_install(KeySource* source) { g_source = source; g_pending_scan = -1; }
bool keyboard_hit() { return g_pending_scan >= 0 || (g_source && g_source->wait(0)); }
bool keyboard_wait(int timeout_ms) { return g_pending_scan >= 0 || (g_source && g_source->wait(timeout_ms)); }
uint16_t keyboard_read_word() {
    if (!g_source || !g_source->wait(-1)) keyboard_input_ended();
    return g_source->read();
}
int keyboard_getch() {
    if (g_pending_scan >= 0) { int s = g_pending_scan; g_pending_scan = -1; return s; }
    uint16_t w = keyboard_read_word();
    // The Up key's word 0x4800 returns 0 here and leaves 0x48, which the next call returns without
    // touching the source.
    if ((w & 0xFF) == 0) g_pending_scan = w >> 8;
    return w & 0xFF;
}
int keyboard_getche() { return keyboard_getch(); }
bool keyboard_read_line(char*, int) { return false; }
void keyboard_flush() {}
void keyboard_set_end_handler(void (*handler)()) { g_end_handler = handler; }
