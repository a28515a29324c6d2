// A runtime for a test: its end an exception carrying the status, so the program's
// ways out run in-process; the console taken for the screen and window opens failing
// while the test says so; keys and the clock the test's when given (ScriptKeysScope
// gives both), else the real ones.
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
    bool console_screen = false;  // streams 1 and 2 count as the screen
    int fail_opens = 0;           // the next so many window opens fail
    ThrowingEnd end;
    Runtime rt;

    explicit TestRuntime(KeySource* keys = nullptr, ClockSource* clock = nullptr, int key_fd = -1)
        : rt(options(keys, clock, key_fd)) {}

private:
    RuntimeOptions options(KeySource* keys, ClockSource* clock, int key_fd) {
        RuntimeOptions o;
        o.program = "test";
        o.end = &end;
        o.clock = clock;
        o.keys = keys;
        o.key_fd = key_fd;
        o.console_screen = [this] { return console_screen; };
        o.window_fails = [this] { return fail_opens > 0 && fail_opens-- > 0; };
        return o;
    }
};
