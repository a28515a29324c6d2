// How both programs end: the undo stack (pc/process/lifecycle) run, newest first, then
// the end of the process with the status. Tests set the hook to throw, so paths that
// end the program can run in-process.
#pragma once

// Runs the undo actions and ends the process with the status.
[[noreturn]] void exit_program(int status);
// The same, writing a message to a console stream (1 or 2) once the actions have run,
// so it stays on the user's own screen.
[[noreturn]] void exit_with_message(int status, int fd, const char* message);

// Called with the status just before the process ends; null normally. A test sets it
// to throw, and the program's way out becomes an exception it catches.
extern void (*exit_hook)(int status);
