// Placeholder until the terminal layer lands: behaves as if there were no terminal.
#include "pc/tty.h"

bool tty_open() { return false; }
bool tty_present() { return false; }
int tty_fd() { return -1; }
bool tty_stdin_is_terminal() { return false; }
void tty_key_mode() {}
void tty_line_mode() {}
void tty_restore() {}
bool tty_write(const char*, unsigned long) { return false; }
