// A runtime for a test: the real clock (ScriptKeysScope has one on the fake clock), and
// the process's end an exception carrying the status, so the program's ways out run
// in-process.
#pragma once
#include "pc/process/process_end.h"
#include "screen/runtime.h"

struct ProcessEnded {
    int status;
};

struct ThrowingEnd : ProcessEnd {
    [[noreturn]] void end(int status) override { throw ProcessEnded{status}; }
};

struct TestRuntime {
    ThrowingEnd end;
    Runtime rt{RuntimeOptions{"test", &end, nullptr}};
};
