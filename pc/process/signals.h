// Signals. Handlers only record the signal and wake the main loop through a pipe;
// the loops that wait (for keys, for a device, for a command) and the long passes
// between blocks call signals_dispatch(), which does the work outside the handler.
// What a stop, a continue or the end must put right is not known here: the parts
// that changed the world outside registered it on the lifecycle stack (lifecycle.h).
#pragma once
#include <csignal>

// Installs the handlers: every catchable signal whose default ends the process (INT,
// TERM, HUP, QUIT, ALRM, USR1, ...) ends the program as an interrupt does; TSTP stops
// it, CONT and WINCH are acted on; PIPE and XFSZ are ignored, so a write to a reader
// that went away or past the file size limit fails as a write. A fault (SEGV, ABRT,
// ...) runs the exit actions before the default action.
void signals_install();

// Read end of the wake-up pipe, for poll(); -1 before signals_install().
int signals_fd();

// Cheap test: any signal recorded and not yet dispatched.
bool signals_pending();

// Acts on recorded signals: an ending signal runs the exit actions and ends the
// program (status 128 + signal); TSTP runs the stop actions and stops, then the
// continue actions; CONT from outside runs the continue actions; WINCH the resize action.
void signals_dispatch();
// Only the ending signals: for waits inside the drawing of a frame, where a stop or
// a redraw must wait for the frame to be done.
void signals_dispatch_end();

// The signal that is ending the program while its exit actions run; 0 otherwise.
int signals_ending();

// What a change of the terminal's size calls for (the display's full redraw).
void signals_set_resize_action(void (*action)());

// While held, an ending signal is only recorded: a pass that must not stop half-way
// (the rewrite of a program) finishes, then releasing the hold ends the program with
// the signal's status.
void signals_hold_exit(bool hold);
