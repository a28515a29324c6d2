// The one way out of both programs. What must happen before the process ends (closing
// windows, giving the screen back) is registered as an exit action; the end runs the
// actions newest first, each once, then ends the process with the status. Tests set
// the hook to throw, so paths that end the program can run in-process.
#pragma once

using ExitAction = void (*)();

// Registers an action for the program's end.
void exit_push_action(ExitAction action);
// Runs the registered actions, newest first, and drops them: for a way out that still
// writes to the plain console once the screen is given back.
void exit_run_actions();
// Drops the registered actions without running them (tests, between runs).
void exit_clear_actions();

// Runs the actions and ends the process with the status.
[[noreturn]] void exit_program(int status);
// The same, writing a message to a console stream (1 or 2) once the actions have run,
// so it stays on the user's own screen.
[[noreturn]] void exit_with_message(int status, int fd, const char* message);

// Called with the status just before the process ends; null normally. A test sets it
// to throw, and the program's way out becomes an exception it catches.
extern void (*exit_hook)(int status);
