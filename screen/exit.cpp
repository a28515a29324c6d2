/*
 * Both exits share one path: run the undo actions, write the message if there is one, end the
 * process.
 */
#include "screen/exit.h"

#include <cstdlib>

#include "pc/term/console.h"
#include "screen/runtime.h"

// The null message means stream 1 is never written to.
void exit_program(Runtime& rt, int status) { exit_with_message(rt, status, 1, nullptr); }

void exit_with_message(Runtime& rt, int status, int fd, const char* message) {
    rt.undo.run_exit();
    if (message) rt.console.puts(fd, message);
    rt.end.end(status);
    std::abort();  // an end never returns
}
