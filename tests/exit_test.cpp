// The one way out: the undo actions run newest first and once, a message follows
// them, and the hook sees the status before the process would end; a way out to the
// plain screen undoes only down through the action it names.
#include <gtest/gtest.h>

#include <string>

#include "pc/process/lifecycle.h"
#include "pc/term/console.h"
#include "screen/exit.h"
#include "tests/support/fd_capture.h"

namespace {

struct Ended {
    int status;
};

std::string g_trace;
void undo_a() { g_trace += "a "; }
void undo_b() { g_trace += "b "; }
void undo_c() { g_trace += "c "; }

class ExitTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_trace.clear();
        lifecycle_clear();
        exit_hook = [](int status) {
            g_trace += "end" + std::to_string(status);
            throw Ended{status};
        };
    }
    void TearDown() override {
        exit_hook = nullptr;
        lifecycle_clear();
    }
    void push(void (*undo)()) { lifecycle_push({undo, nullptr, nullptr}); }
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
    EXPECT_EQ(ended([] { exit_program(3); }), 3);
    EXPECT_EQ(g_trace, "b a end3");
}

TEST_F(ExitTest, EachActionRunsOnceEvenWhenItEndsTheProgramItself) {
    push(undo_a);
    lifecycle_push({[] {
                        g_trace += "b ";
                        exit_program(7);
                    },
                    nullptr, nullptr});
    EXPECT_EQ(ended([] { exit_program(1); }), 7);
    EXPECT_EQ(g_trace, "b a end7");
    g_trace.clear();
    EXPECT_EQ(ended([] { exit_program(0); }), 0);
    EXPECT_EQ(g_trace, "end0");
}

TEST_F(ExitTest, TheMessageIsWrittenAfterTheActions) {
    FdCapture err(2);
    lifecycle_push({[] { console_puts(2, "closed "); }, nullptr, nullptr});
    EXPECT_EQ(ended([] { exit_with_message(1, 2, "aborted\n"); }), 1);
    EXPECT_EQ(err.text(), "closed aborted\n");
}

// Many parts pushing: none is dropped, the order holds.
TEST_F(ExitTest, NoActionIsDroppedHoweverManyArePushed) {
    for (int i = 0; i < 40; ++i) lifecycle_push({[] { g_trace += "x"; }, nullptr, nullptr});
    push(undo_a);
    EXPECT_EQ(ended([] { exit_program(0); }), 0);
    EXPECT_EQ(g_trace, "a " + std::string(40, 'x') + "end0");
}

TEST_F(ExitTest, UnwindingThroughAnActionLeavesWhatLiesBelowForTheEnd) {
    push(undo_a);
    push(undo_b);
    push(undo_c);
    lifecycle_unwind_through(undo_b);
    EXPECT_EQ(g_trace, "c b ");
    lifecycle_unwind_through(undo_b);  // no longer there: nothing runs
    EXPECT_EQ(g_trace, "c b ");
    EXPECT_EQ(ended([] { exit_program(2); }), 2);
    EXPECT_EQ(g_trace, "c b a end2");
}

}  // namespace
