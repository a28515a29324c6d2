#include "screen/exit.h"

#include <cstdlib>

#include "pc/process/lifecycle.h"
#include "pc/term/console.h"

void (*exit_hook)(int status) = nullptr;

void exit_program(int status) { exit_with_message(status, 1, nullptr); }

void exit_with_message(int status, int fd, const char* message) {
    lifecycle_run_exit();
    if (message) console_puts(fd, message);
    if (exit_hook) exit_hook(status);
    std::exit(status);
}
