#include "pc/process/lifecycle.h"

#include <cstdlib>

namespace {
// A handful of parts push one action each; a fixed array needs no allocation, so the
// stack can be run from any state.
constexpr int MAX_ACTIONS = 16;
LifecycleAction g_actions[MAX_ACTIONS];
int g_count = 0;
}  // namespace

void lifecycle_push(LifecycleAction action) {
    if (g_count == 0) std::atexit(lifecycle_run_exit);
    if (g_count < MAX_ACTIONS) g_actions[g_count++] = action;
}

void lifecycle_push_once(LifecycleAction action) {
    for (int i = 0; i < g_count; ++i)
        if (g_actions[i].on_exit == action.on_exit && g_actions[i].on_stop == action.on_stop &&
            g_actions[i].on_continue == action.on_continue)
            return;
    lifecycle_push(action);
}

void lifecycle_run_exit() {
    for (int i = g_count - 1; i >= 0; --i)
        if (g_actions[i].on_exit) g_actions[i].on_exit();
}

void lifecycle_run_stop() {
    for (int i = g_count - 1; i >= 0; --i)
        if (g_actions[i].on_stop) g_actions[i].on_stop();
}

void lifecycle_run_continue() {
    for (int i = 0; i < g_count; ++i)
        if (g_actions[i].on_continue) g_actions[i].on_continue();
}
