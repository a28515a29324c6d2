#include "screen/help_text.h"

#include <cstring>
#include <unistd.h>

#include "pc/term/console.h"
#include "screen/screen.h"

namespace {
// One line of text: the text without a line end of its own, then one line end.
void text_line(const char* text) {
    size_t n = std::strlen(text);
    if (n > 0 && text[n - 1] == '\n') --n;
    console_write(STDOUT_FILENO, text, n);
    console_write(STDOUT_FILENO, "\n", 1);
}
}  // namespace

bool help_as_text() { return !console_is_screen(STDOUT_FILENO); }

void show_banner_lines(int fd, std::span<const BannerLine> lines, bool as_text) {
    for (const BannerLine& line : lines) {
        if (as_text) {
            text_line(line.text);
        } else {
            pos_cursor(static_cast<signed char>(line.row), static_cast<signed char>(line.col));
            console_puts(fd, line.text);
        }
    }
}

void show_usage(const char* usage, std::span<const char* const> lines, const char* more) {
    if (help_as_text()) {
        text_line(usage);
        for (const char* line : lines) text_line(line);
        return;
    }
    // On the top row, which the banner leaves free (the prompt comes below the help).
    pos_cursor(0, 2);
    console_puts(STDOUT_FILENO, more);
    pos_cursor(9, 2);
    console_puts(STDOUT_FILENO, usage);
    pos_cursor(10, 2);
    for (const char* line : lines) console_puts(STDOUT_FILENO, line);
}
