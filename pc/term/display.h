// Shows the screen model (pc/term/video) on the terminal. Frames are diffs against what
// was last drawn, sent with one write. Without a terminal nothing is ever written.
#pragma once
#include <cstddef>

class Signals;
class UndoStack;

// Sets up terminfo and the colour count once the terminal is open. Idempotent. Its
// giving back goes on undo; a change of the terminal's size redraws.
bool display_open(UndoStack& undo, Signals& signals);
bool display_active();

// Draws what changed in the model since the last frame (one write).
void display_present();
// Forgets what the terminal shows, so the next frame is drawn in full (SIGWINCH, SIGCONT).
void display_invalidate();
// Draws the whole screen again now (the terminal's size changed).
void display_redraw();

// The window library's screen: entered by wn_init, left by wn_exit, so the screen
// from before the run comes back.
void display_enter_alternate();
void display_leave_alternate();

// Console text on the normal screen before the program has taken that screen over
// (by clearing it or placing the cursor): the bytes go to the terminal as they are
// and the model's present state counts as shown.
void display_console_passthrough(const char* bytes, size_t n);
// True while the normal screen is in that pass-through state.
bool display_passthrough();
// Call after blanking the cursor's row from the cursor on (a "\r" then a line clear):
// in pass-through, when that is the model's only change, the terminal erases the line
// itself and pass-through goes on; otherwise the model takes the screen over.
void display_passthrough_erase_line();

// Gives the terminal back: normal screen, cursor shown, colours reset, modes
// restored, in reverse order of setting. Safe to call more than once; also run at exit.
void display_close();
// Gives the terminal back for a stop (SIGTSTP) and takes it again after (SIGCONT).
void display_suspend();
void display_resume();
