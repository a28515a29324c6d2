// How both programs end: the runtime's undo stack run, newest first, then the end of
// the process with the status (the runtime's ProcessEnd: a test's throws instead).
#pragma once

class Runtime;

// Runs the undo actions and ends the process with the status.
[[noreturn]] void exit_program(Runtime& rt, int status);
// The same, writing a message to a console stream (1 or 2) once the actions have run,
// so it stays on the user's own screen.
[[noreturn]] void exit_with_message(Runtime& rt, int status, int fd, const char* message);
