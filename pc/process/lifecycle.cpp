#include "pc/process/lifecycle.h"

#include <utility>

void UndoStack::push(UndoAction action, const void* key) { actions_.push_back({std::move(action), key}); }

void UndoStack::push_once(const void* key, UndoAction action) {
    for (const Entry& e : actions_)
        if (key && e.key == key) return;
    push(std::move(action), key);
}

// Runs and takes off the top `count` entries' exit functions; the entry is moved out
// first, so an exit function that ends the program again finds it gone.
void UndoStack::unwind(size_t count) {
    for (; count > 0 && !actions_.empty(); --count) {
        std::function<void()> on_exit = std::move(actions_.back().action.on_exit);
        actions_.pop_back();
        if (on_exit) on_exit();
    }
}

void UndoStack::run_exit() { unwind(actions_.size()); }

void UndoStack::drop(const void* key) {
    if (!key) return;
    std::erase_if(actions_, [key](const Entry& e) { return e.key == key; });
}

void UndoStack::unwind_through(const void* key) {
    if (!key) return;
    for (size_t i = actions_.size(); i-- > 0;)
        if (actions_[i].key == key) return unwind(actions_.size() - i);
}

void UndoStack::run_stop() {
    for (size_t i = actions_.size(); i-- > 0;)
        if (actions_[i].action.on_stop) actions_[i].action.on_stop();
}

void UndoStack::run_continue() {
    for (size_t i = 0; i < actions_.size(); ++i)
        if (actions_[i].action.on_continue) actions_[i].action.on_continue();
}
