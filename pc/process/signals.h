// Signals. Handlers only record the signal and wake the main loop through a pipe;
// the loop that waits for keys, and the long passes between blocks, call
// signals_dispatch(), which does the work outside the handler.
#pragma once
#include <csignal>

// Installs the handlers for SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH.
void signals_install();

// Read end of the wake-up pipe, for poll(); -1 before signals_install().
int signals_fd();

// Cheap test: any signal recorded and not yet dispatched.
bool signals_pending();

// Acts on recorded signals: INT/TERM/HUP give the terminal back and end the program
// (status 128 + signal); TSTP gives the terminal back and stops, CONT takes it again
// and redraws; WINCH redraws in full.
void signals_dispatch();

// While held, an interrupt (INT, TERM, HUP) is only recorded: a pass that must not
// stop half-way (the rewrite of a program) finishes, then releasing the hold ends the
// program with the signal's status.
void signals_hold_exit(bool hold);
