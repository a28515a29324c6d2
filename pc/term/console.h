// The console streams, standard output (1) and standard error (2). When a stream is
// the terminal its text lands on the screen model at the cursor, as DOS wrote it:
// line end to column 0 of the next row, CR to column 0, tab to the next multiple of 8,
// backspace one column back, BEL the bell, scrolling below row 24. A redirected
// stream gets exactly the bytes written.
#pragma once
#include <cstddef>
#include <string>

void console_write(int fd, const char* bytes, size_t n);
void console_puts(int fd, const char* text);
// Formatted console text; the format is always one of the program's fixed texts.
void console_printf(int fd, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Standard error as a log: when it is neither the screen nor a terminal (a file, a
// pipe; or any stream in a run with --no-screen), each line written there from now on begins with prefix ("kordix: part.nc: "),
// so a loop's log says what each line is about. A line left open is ended before
// standard output writes when both streams are the
// same file, so the two never share a line. console_end_log() ends an open line and
// the prefixing (the program's end).
void console_log_lines(const std::string& prefix);
void console_end_log();

// Standard output carries data (a program written there): from now on console text
// meant for it goes to standard error instead.
void console_keep_stdout();

// True when that stream reaches the screen.
bool console_is_screen(int fd);

// The stream whose text lands on the screen (1, else 2); -1 when neither does.
int console_screen_fd();

// For tests: streams 1 and 2 count as the screen without a terminal, so the text's
// effect on the model can be checked.
void console_force_screen(bool on);
