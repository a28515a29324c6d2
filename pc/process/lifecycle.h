// What must be put right outside the program when it stops, continues or ends: a small
// stack of actions that the parts which change the world outside (the terminal, the
// serial line) push, and that the exit and the signal handling run. Knows nothing of
// the parts themselves.
#pragma once

struct LifecycleAction {
    void (*on_exit)() = nullptr;      // the program ends, normally or by a signal
    void (*on_stop)() = nullptr;      // it is about to stop (SIGTSTP)
    void (*on_continue)() = nullptr;  // it runs again after a stop
};

// Adds an action on top. Each of its functions must be safe to run more than once.
// The first push also has the exit actions run at std::exit.
void lifecycle_push(LifecycleAction action);
// The same, unless an action with the same functions is on the stack already: for a
// part that pushes when it is first used, however often it is used.
void lifecycle_push_once(LifecycleAction action);

// Newest first: what was set up last is undone first.
void lifecycle_run_exit();
void lifecycle_run_stop();
// Oldest first: what was set up first is taken again first.
void lifecycle_run_continue();
