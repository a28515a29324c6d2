// Signals for a test, a benchmark or a fuzz target that reads and writes files without
// a runtime. Never installed, so they watch nothing: no wait dispatches, no signal is
// acted on.
#pragma once
#include "pc/process/lifecycle.h"
#include "pc/process/signals.h"

inline Signals& quiet_signals() {
    static UndoStack undo;
    static Signals signals{undo};
    return signals;
}
