// The one way out: the undo actions run newest first and once, a message follows
// them, and the runtime's end sees the status before the process would end; a way out to the
// plain screen undoes only down through the action it names.
#include <gtest/gtest.h>

#include <string>

#include "pc/process/lifecycle.h"
#include "pc/term/console.h"
#include "screen/exit.h"
#include "screen/runtime.h"
#include "tests/support/fd_capture.h"

namespace {

std::string g_trace;
void undo_a() { g_trace += "a "; }
void undo_b() { g_trace += "b "; }
void undo_c() { g_trace += "c "; }

struct Ended {
    int status;
};

// The end of a test's process: the status traced, then an exception.
struct TracedEnd : ProcessEnd {
    [[noreturn]] void end(int status) override {
        g_trace += "end" + std::to_string(status);
        throw Ended{status};
    }
};

class ExitTest : public ::testing::Test {
protected:
    TracedEnd end;
    Runtime rt{options()};
    RuntimeOptions options() {
        RuntimeOptions o;
        o.program = "test";
        o.end = &end;
        return o;
    }

    void SetUp() override { g_trace.clear(); }
    void push(void (*undo)()) { rt.undo.push({undo}, undo_key(undo)); }
    // The status the way out ended with.
    template <class F>
    int ended(F way_out) {
        try {
            way_out();
        } catch (const Ended& e) {
            return e.status;
        }
        ADD_FAILURE() << "the way out returned";
        return -1;
    }
};

TEST_F(ExitTest, ActionsRunNewestFirstThenTheHookWithTheStatus) {
    push(undo_a);
    push(undo_b);
    EXPECT_EQ(ended([this] { exit_program(rt, 3); }), 3);
    EXPECT_EQ(g_trace, "b a end3");
}

TEST_F(ExitTest, EachActionRunsOnceEvenWhenItEndsTheProgramItself) {
    push(undo_a);
    rt.undo.push({[this] {
                        g_trace += "b ";
                        exit_program(rt, 7);
                    },
                    nullptr, nullptr});
    EXPECT_EQ(ended([this] { exit_program(rt, 1); }), 7);
    EXPECT_EQ(g_trace, "b a end7");
    g_trace.clear();
    EXPECT_EQ(ended([this] { exit_program(rt, 0); }), 0);
    EXPECT_EQ(g_trace, "end0");
}

TEST_F(ExitTest, TheMessageIsWrittenAfterTheActions) {
    FdCapture err(2);
    rt.undo.push({[this] { rt.console.puts(2, "closed "); }, nullptr, nullptr});
    EXPECT_EQ(ended([this] { exit_with_message(rt, 1, 2, "aborted\n"); }), 1);
    EXPECT_EQ(err.text(), "closed aborted\n");
}

// Many parts pushing: none is dropped, the order holds.
TEST_F(ExitTest, NoActionIsDroppedHoweverManyArePushed) {
    for (int i = 0; i < 40; ++i) rt.undo.push({[this] { g_trace += "x"; }, nullptr, nullptr});
    push(undo_a);
    EXPECT_EQ(ended([this] { exit_program(rt, 0); }), 0);
    EXPECT_EQ(g_trace, "a " + std::string(40, 'x') + "end0");
}

TEST_F(ExitTest, UnwindingThroughAnActionLeavesWhatLiesBelowForTheEnd) {
    push(undo_a);
    push(undo_b);
    push(undo_c);
    rt.undo.unwind_through(undo_key(undo_b));
    EXPECT_EQ(g_trace, "c b ");
    rt.undo.unwind_through(undo_key(undo_b));  // no longer there: nothing runs
    EXPECT_EQ(g_trace, "c b ");
    EXPECT_EQ(ended([this] { exit_program(rt, 2); }), 2);
    EXPECT_EQ(g_trace, "c b a end2");
}

// Keys that run out while one is awaited: the stack runs, the program's own name says
// why on standard error, and the end has status 1.
TEST(RuntimeEnd, KeysThatRunOutEndTheRunWithOneInTheProgramsName) {
    struct NoKeys : KeySource {
        bool wait(int) override { return false; }
        uint16_t read() override { return 0; }
        bool ended() override { return true; }
    } keys;
    TracedEnd end;
    RuntimeOptions options;
    options.program = "kordix";
    options.end = &end;
    options.keys = &keys;
    Runtime rt(options);
    g_trace.clear();
    rt.undo.push({undo_a});
    FdCapture err(2);
    int status = -1;
    try {
        rt.keyboard.getch();
    } catch (const Ended& e) {
        status = e.status;
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(g_trace, "a end1");
    EXPECT_EQ(err.text(), "kordix: end of input while waiting for a key\n");
}

}  // namespace
