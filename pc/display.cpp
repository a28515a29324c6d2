// Placeholder until the terminal layer lands: no terminal, nothing drawn.
#include "pc/display.h"

#include <cstdlib>

// Nothing here keeps state: opening gives false each time, and no other call changes that.
bool display_open() { return false; }
bool display_active() { return false; }
int display_colors() { return 0; }
// Only the variable's presence counts, so NO_COLOR set to nothing still means monochrome.
bool display_monochrome() { return std::getenv("NO_COLOR") != nullptr; }
void display_present() {}
void display_invalidate() {}
void display_enter_alternate() {}
void display_leave_alternate() {}
void display_console_passthrough(const char*, size_t) {}
bool display_passthrough() { return false; }
void display_close() {}
void display_suspend() {}
void display_resume() {}
