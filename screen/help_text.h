// The fixed screens of both programs' help: the banner lines at their places and the
// usage text from row 9, on the plain console; where standard output is not the
// screen, the same lines in order as plain text, each ended by a line end.
#pragma once

class Runtime;
#include <cstddef>
#include <span>

// True when help goes out as plain text: standard output is not the screen (a pipe,
// a file, or a terminal that can't be drawn on).
bool help_as_text(Runtime& rt);

struct BannerLine {
    int row, col;
    const char* text;
};
// The banner, each line at its place, written to console stream fd (1 or 2); with
// as_text (the banner of a help text that goes out as text), as lines on standard output.
void show_banner_lines(Runtime& rt, int fd, std::span<const BannerLine> lines, bool as_text);

// The usage line at row 9, column 2, then the option lines from row 10, column 2 (the
// first is their heading), on standard output; the lines hold their own line ends
// and tabs. The last `text_only` lines are for the text help alone: the screen has no
// row left for them, and there `more` (where the text help is) stands on the top row,
// which the banner leaves free.
void show_usage(Runtime& rt, const char* usage, std::span<const char* const> lines, size_t text_only,
                const char* more);
