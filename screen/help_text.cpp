#include "screen/help_text.h"

#include <cstring>
#include <unistd.h>

#include "pc/term/console.h"
#include "screen/screen.h"
#include "screen/runtime.h"

namespace {
// One line of text: the text without a line end of its own, then one line end.
void text_line(Runtime& rt, const char* text) {
    size_t n = std::strlen(text);
    if (n > 0 && text[n - 1] == '\n') --n;
    rt.console.write(STDOUT_FILENO, text, n);
    rt.console.write(STDOUT_FILENO, "\n", 1);
}
}  // namespace

bool help_as_text(Runtime& rt) { return !rt.console.is_screen(STDOUT_FILENO); }

void show_banner_lines(Runtime& rt, int fd, std::span<const BannerLine> lines, bool as_text) {
    for (const BannerLine& line : lines) {
        if (as_text) {
            text_line(rt, line.text);
        } else {
            pos_cursor(rt, static_cast<signed char>(line.row), static_cast<signed char>(line.col));
            rt.console.puts(fd, line.text);
        }
    }
}

void show_usage(Runtime& rt, const char* usage, std::span<const char* const> lines, size_t text_only,
                const char* more) {
    if (help_as_text(rt)) {
        text_line(rt, usage);
        for (const char* line : lines) text_line(rt, line);
        return;
    }
    // On the top row, which the banner leaves free (the prompt comes below the help).
    pos_cursor(rt, 0, 2);
    rt.console.puts(STDOUT_FILENO, more);
    pos_cursor(rt, 9, 2);
    rt.console.puts(STDOUT_FILENO, usage);
    pos_cursor(rt, 10, 2);
    for (const char* line : lines.first(lines.size() - text_only)) rt.console.puts(STDOUT_FILENO, line);
}
