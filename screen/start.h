// How both programs start: the standard streams made safe and every signal handled
// before anything else, and the version answered before any screen.
#pragma once

class Runtime;

// Opens closed standard streams on /dev/null, makes the process's runtime, gives up
// the terminal for a run with --no-screen, installs the signal handling (with or
// without a terminal) and runs the program on the runtime, which ends the process.
void start_program(int argc, char** argv, int (*program)(Runtime& rt, int argc, char** argv));

// When the arguments ask for the version: the line on standard output, and the end
// with status 0. Returns otherwise.
void start_answer_version(Runtime& rt, int argc, char** argv, const char* version_line);
