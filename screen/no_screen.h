// When a program has no screen to draw on: the notice for a terminal that can't show one.
#pragma once

class Runtime;

// A terminal without cursor addressing (TERM=dumb). A run with the menu can't be shown
// there: it gets one notice on standard error, before anything else, "<program>: this
// terminal (TERM=...) can't show the menu; use a terminal such as xterm, or
// <batch_switch>.", and ends with status 1. A run without the menu (menu false) goes
// on as without a terminal: no holds, questions answered without asking. Nothing
// when there is no terminal or the screen can be drawn. Call after rt.display.open().
void settle_without_screen(Runtime& rt, const char* program, const char* batch_switch, bool menu);
