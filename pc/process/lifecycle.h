// The one way out: an ordered stack of undo actions. Whoever changes the world outside
// the program (the terminal, the serial line, a print command) or puts up something
// that must be taken down (the windows) pushes what undoes it; every end runs the
// stack, newest first: a normal end, an error end and a signal end alike, and a plain
// std::exit too. Stop and continue run the stop and continue functions. Knows nothing
// of the parts themselves; one stack per process, held by its runtime.
#pragma once
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

struct UndoAction {
    UndoAction(std::function<void()> exit, std::function<void()> stop = {}, std::function<void()> resume = {})
        : on_exit(std::move(exit)), on_stop(std::move(stop)), on_continue(std::move(resume)) {}
    std::function<void()> on_exit;      // the program ends, normally or by a signal
    std::function<void()> on_stop;      // it is about to stop (SIGTSTP)
    std::function<void()> on_continue;  // it runs again after a stop
};

class UndoStack {
public:
    // Adds an action on top (the stack has no fixed size). key, when given, names the
    // action for push_once and unwind_through.
    void push(UndoAction action, const void* key = nullptr);
    // The same, unless an action with this key is on the stack already: for a part
    // that pushes when it is first used, however often it is used.
    void push_once(const void* key, UndoAction action);

    // The end: every exit function, newest first, each taken off before it runs, so one
    // that itself ends the program runs once. Allocates nothing (a fault runs it).
    void run_exit();
    // A way out that goes on writing on the plain screen: the same, but only down to and
    // including the newest action pushed with key (nothing when there is none); what
    // lies below stays for the end.
    void unwind_through(const void* key);
    // Takes the actions pushed with key off without running them: what they undo is
    // undone already (a temporary file put in place).
    void drop(const void* key);
    // Takes every action off without running it (between runs).
    void clear() { actions_.clear(); }
    size_t size() const { return actions_.size(); }

    // Newest first: what was set up last is undone first.
    void run_stop();
    // Oldest first: what was set up first is taken again first.
    void run_continue();

private:
    struct Entry {
        UndoAction action;
        const void* key;
    };
    void unwind(size_t count);
    std::vector<Entry> actions_;
};

// A function's address as the key of its action.
template <class F>
const void* undo_key(F* fn) {
    return reinterpret_cast<const void*>(fn);
}
