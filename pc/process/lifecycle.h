// The one way out: an ordered stack of undo actions. Whoever changes the world outside
// the program (the terminal, the serial line, a print command) or puts up something
// that must be taken down (the windows) pushes what undoes it; every end runs the
// stack, newest first: a normal end, an error end and a signal end alike, and a plain
// std::exit too. Stop and continue run the stop and continue functions. Knows nothing
// of the parts themselves.
#pragma once

struct LifecycleAction {
    void (*on_exit)() = nullptr;      // the program ends, normally or by a signal
    void (*on_stop)() = nullptr;      // it is about to stop (SIGTSTP)
    void (*on_continue)() = nullptr;  // it runs again after a stop
};

// Adds an action on top (the stack has no fixed size). The first push also has the
// stack run at std::exit.
void lifecycle_push(LifecycleAction action);
// The same, unless an action with the same functions is on the stack already: for a
// part that pushes when it is first used, however often it is used.
void lifecycle_push_once(LifecycleAction action);

// The end: every exit function, newest first, each taken off before it runs, so one
// that itself ends the program runs once.
void lifecycle_run_exit();
// A way out that goes on writing on the plain screen: the same, but only down to and
// including the newest action whose exit function is `last` (nothing when there is
// none); what lies below stays for the end.
void lifecycle_unwind_through(void (*last)());
// Takes every action off without running it (tests, between runs).
void lifecycle_clear();

// Newest first: what was set up last is undone first.
void lifecycle_run_stop();
// Oldest first: what was set up first is taken again first.
void lifecycle_run_continue();
