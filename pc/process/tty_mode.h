// Which terminal mode is in force, so a stop (SIGTSTP) can give the terminal back and
// the continue put the same mode in force again.
#pragma once

enum class TtyMode { Saved, Key, Line };

TtyMode tty_mode();
void tty_set_mode(TtyMode mode);
