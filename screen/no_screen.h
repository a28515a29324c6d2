// When a program has no screen to draw on: the notice for a terminal that can't show
// one, and help written as plain text where standard output is not the screen.
#pragma once

// A terminal without cursor addressing (TERM=dumb) gets one notice on standard error,
// before anything else: "<program>: this terminal (TERM=...) can't show the menu; use
// a terminal such as xterm, or <batch_switch>." Nothing when there is no terminal or
// the screen can be drawn. Call after display_open().
void notice_without_screen(const char* program, const char* batch_switch);

// True when help goes out as plain text: standard output is not the screen (a pipe,
// a file, or a terminal that can't be drawn on).
bool help_as_text();
// One line of plain-text help on standard output: the text without a line end of its
// own, then one line end.
void help_text_line(const char* text);
