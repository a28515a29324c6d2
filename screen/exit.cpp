#include "screen/exit.h"

#include <cstdlib>
#include <vector>

#include "pc/term/console.h"

void (*exit_hook)(int status) = nullptr;

namespace {
std::vector<ExitAction>& exit_actions() {
    static std::vector<ExitAction> actions;
    return actions;
}
}  // namespace

void exit_push_action(ExitAction action) { exit_actions().push_back(action); }

void exit_run_actions() {
    // Each action is dropped before it runs, so an action that itself ends the
    // program can't run again.
    auto& actions = exit_actions();
    while (!actions.empty()) {
        ExitAction action = actions.back();
        actions.pop_back();
        action();
    }
}

void exit_clear_actions() { exit_actions().clear(); }

void exit_program(int status) {
    exit_run_actions();
    if (exit_hook) exit_hook(status);
    std::exit(status);
}

void exit_with_message(int status, int fd, const char* message) {
    exit_run_actions();
    if (message) console_puts(fd, message);
    if (exit_hook) exit_hook(status);
    std::exit(status);
}
