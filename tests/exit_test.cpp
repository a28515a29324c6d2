// The one way out: registered actions run newest first and once, a message follows
// them, and the hook sees the status before the process would end.
#include <gtest/gtest.h>

#include <string>

#include "pc/term/console.h"
#include "screen/exit.h"
#include "tests/support/fd_capture.h"

namespace {

struct Ended {
    int status;
};

std::string g_trace;

class ExitTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_trace.clear();
        exit_clear_actions();
        exit_hook = [](int status) {
            g_trace += "end" + std::to_string(status);
            throw Ended{status};
        };
    }
    void TearDown() override {
        exit_hook = nullptr;
        exit_clear_actions();
    }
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
    exit_push_action([] { g_trace += "a "; });
    exit_push_action([] { g_trace += "b "; });
    EXPECT_EQ(ended([] { exit_program(3); }), 3);
    EXPECT_EQ(g_trace, "b a end3");
}

TEST_F(ExitTest, EachActionRunsOnceEvenWhenItEndsTheProgramItself) {
    exit_push_action([] { g_trace += "a "; });
    exit_push_action([] {
        g_trace += "b ";
        exit_program(7);
    });
    EXPECT_EQ(ended([] { exit_program(1); }), 7);
    EXPECT_EQ(g_trace, "b a end7");
    g_trace.clear();
    EXPECT_EQ(ended([] { exit_program(0); }), 0);
    EXPECT_EQ(g_trace, "end0");
}

TEST_F(ExitTest, TheMessageIsWrittenAfterTheActions) {
    FdCapture err(2);
    exit_push_action([] { console_puts(2, "closed "); });
    EXPECT_EQ(ended([] { exit_with_message(1, 2, "aborted\n"); }), 1);
    EXPECT_EQ(err.text(), "closed aborted\n");
}

}  // namespace
