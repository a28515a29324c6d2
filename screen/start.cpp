/*
 * Builds the Runtime on start_program's own stack and lends it to the program callback, whose int
 * result is dropped.
 */
#include "screen/start.h"

#include <cstdio>

#include "pc/dos/command_line.h"
#include "pc/process/io.h"
#include "pc/process/tty.h"
#include "screen/exit.h"
#include "screen/runtime.h"

void start_program(int argc, char** argv, int (*program)(Runtime& rt, int argc, char** argv)) {
    // Comes first so that no descriptor opened later can land on 0, 1 or 2.
    io_open_std_streams();
    Runtime rt;
    if (command_line_asks_no_screen(argc, argv)) rt.tty.forgo();
    rt.signals.install();
    program(rt, argc, argv);
}

void start_answer_version(Runtime& rt, int argc, char** argv, const char* version_line) {
    if (!command_line_asks_version(argc, argv)) return;
    std::fputs(version_line, stdout);
    exit_program(rt, 0);
}
