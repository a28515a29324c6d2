#include "pc/process/lifecycle.h"

#include <cstdlib>
#include <vector>

namespace {
// Pushed from the main line only; the fault handler takes entries off without
// allocating.
std::vector<LifecycleAction>& actions() {
    static std::vector<LifecycleAction> stack;
    return stack;
}

bool same(const LifecycleAction& a, const LifecycleAction& b) {
    return a.on_exit == b.on_exit && a.on_stop == b.on_stop && a.on_continue == b.on_continue;
}

// Runs and takes off the top `count` entries' exit functions.
void unwind(size_t count) {
    auto& stack = actions();
    for (; count > 0 && !stack.empty(); --count) {
        LifecycleAction top = stack.back();
        stack.pop_back();
        if (top.on_exit) top.on_exit();
    }
}
}  // namespace

void lifecycle_push(LifecycleAction action) {
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(lifecycle_run_exit);
    }
    actions().push_back(action);
}

void lifecycle_push_once(LifecycleAction action) {
    for (const LifecycleAction& a : actions())
        if (same(a, action)) return;
    lifecycle_push(action);
}

void lifecycle_run_exit() { unwind(actions().size()); }

void lifecycle_unwind_through(void (*last)()) {
    const auto& stack = actions();
    for (size_t i = stack.size(); i-- > 0;)
        if (stack[i].on_exit == last) return unwind(stack.size() - i);
}

void lifecycle_clear() { actions().clear(); }

void lifecycle_run_stop() {
    const auto& stack = actions();
    for (size_t i = stack.size(); i-- > 0;)
        if (stack[i].on_stop) stack[i].on_stop();
}

void lifecycle_run_continue() {
    const auto& stack = actions();
    for (size_t i = 0; i < stack.size(); ++i)
        if (stack[i].on_continue) stack[i].on_continue();
}
