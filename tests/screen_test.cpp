/*
 * Checks the text-screen functions by their effect on the runtime's video cells and cursor, and
 * then the keyboard-interruptible delay by how much fake time it uses. The screen cases start from
 * a fully marked screen, so a cell cleared by mistake shows up as clearly as one missed. The delay
 * cases script keys at set times, run the delay, and then look at both the elapsed milliseconds
 * and whether the script has been used up.
 */
#include <gtest/gtest.h>

#include "pc/input/keyboard.h"
#include "pc/term/video.h"
#include "screen/screen.h"
#include "tests/support/script_keys.h"

namespace {
// A screen full of marked cells with the cursor somewhere in the middle.
struct ScreenTest : ::testing::Test {
    TestRuntime test;
    Runtime& rt = test.rt;
    // The cursor starts away from the origin, so a function that homes it and one that leaves it
    // alone give different results.
    void SetUp() override {
        for (int r = 0; r < VIDEO_ROWS; ++r)
            for (int c = 0; c < VIDEO_COLS; ++c) rt.video.put(r, c, 'x', 0x1E);
        rt.video.set_cursor(5, 6);
    }
};

constexpr VideoCell BLANK{' ', 0x07};
constexpr VideoCell MARK{'x', 0x1E};

// Each cell is blank exactly where `blank(row, col)` says, marked elsewhere.
template <typename Pred>
void expect_blank_where(Runtime& rt, Pred blank) {
    // A failed ASSERT_EQ returns from this helper only; the calling test carries on with its later
    // checks.
    for (int r = 0; r < VIDEO_ROWS; ++r)
        for (int c = 0; c < VIDEO_COLS; ++c)
            ASSERT_EQ(rt.video.get(r, c), blank(r, c) ? BLANK : MARK) << r << "," << c;
}
}  // namespace

TEST_F(ScreenTest, InitVideoMakesEightyColumnText) {
    struct Case {
        uint8_t before, after, result;
        bool blanked;
    };
    // Modes 2, 3 and 7 are kept with their contents. Modes 0 and 1 become 2 and 3, and the new
    // mode is returned. Modes 4 and 19 end in mode 3, yet the return value is still the old mode.
    const Case cases[] = {
        {0, 2, 2, true}, {1, 3, 3, true}, {2, 2, 2, false}, {3, 3, 3, false},
        {7, 7, 7, false}, {4, 3, 4, true}, {19, 3, 19, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.before));
        rt.video.set_mode(c.before);
        // The mark goes in after set_mode, so a blank here can only come from init_video.
        rt.video.put(10, 10, 'x', 0x1E);
        EXPECT_EQ(init_video(rt), c.result);
        EXPECT_EQ(get_monitor_type(rt), c.after);
        EXPECT_EQ(rt.video.get(10, 10), c.blanked ? BLANK : MARK);
    }
}

TEST_F(ScreenTest, SetMonitorTypeSwitchesAndHomes) {
    set_monitor_type(rt, 7);
    EXPECT_EQ(get_monitor_type(rt), 7);
    EXPECT_EQ(rt.video.get(5, 5), BLANK);
    EXPECT_EQ(rt.video.cursor_row(), 0);
    EXPECT_EQ(rt.video.cursor_col(), 0);
}

TEST_F(ScreenTest, PosCursorClearBlanksTheRestOfTheRow) {
    pos_cursor_clear(rt, 23, 17);
    expect_blank_where(rt, [](int r, int c) { return r == 23 && c >= 17; });
    EXPECT_EQ(rt.video.cursor_row(), 23);
    EXPECT_EQ(rt.video.cursor_col(), 17);
    pos_cursor(rt, 2, 70);
    EXPECT_EQ(rt.video.cursor_row(), 2);
    EXPECT_EQ(rt.video.cursor_col(), 70);
}

TEST_F(ScreenTest, ClearCurrentLineFromTheCursor) {
    rt.video.set_cursor(15, 49);
    clear_current_line(rt);
    expect_blank_where(rt, [](int r, int c) { return r == 15 && c >= 49; });
    EXPECT_EQ(rt.video.cursor_row(), 15);
    EXPECT_EQ(rt.video.cursor_col(), 49);

    rt.video.set_cursor(3, 0);
    clear_current_line(rt);
    // The screen is not refilled between the two calls, so the tail of row 15 is still blank from
    // the first.
    expect_blank_where(rt, [](int r, int c) { return (r == 15 && c >= 49) || r == 3; });
}

TEST_F(ScreenTest, ClearBelowAndClearScreenKeepTheCursor) {
    // Row 9 differs from the cursor's row 5, which shows that the argument decides where clearing
    // starts.
    clear_below(rt, 9);
    expect_blank_where(rt, [](int r, int) { return r >= 9; });
    EXPECT_EQ(rt.video.cursor_row(), 5);
    EXPECT_EQ(rt.video.cursor_col(), 6);
    clear_screen(rt);
    expect_blank_where(rt, [](int, int) { return true; });
    EXPECT_EQ(rt.video.cursor_row(), 5);
    EXPECT_EQ(rt.video.cursor_col(), 6);
}

namespace {
namespace ks = key_scan;
constexpr uint16_t ESC = key_word(ks::ESC, 27), ENTER = key_word(ks::ENTER, 13);
constexpr uint16_t SPACE = key_word(ks::SPACE, ' ');
constexpr uint16_t ALT_D = key_word(0x20, 0);  // its second code is 32

// delay_seconds on the fake clock: how much fake time it took.
struct DelayTest : ::testing::Test {
    ScriptKeysScope scope;
    Runtime& rt = scope.rt;
    // Returns the fake milliseconds that passed during the call.
    int64_t run(int16_t seconds) {
        int64_t start = scope.time.clock.now;
        delay_seconds(rt, seconds);
        return scope.time.clock.now - start;
    }
};
}  // namespace

TEST_F(DelayTest, WithoutKeysLastsMoreThanNAndAtMostOneMore) {
    struct Case {
        int16_t seconds;
        int64_t into_second_ms;
    };
    for (Case c : {Case{2, 0}, Case{2, 700}, Case{0, 0}, Case{0, 400}, Case{5, 999}}) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s from +" << c.into_second_ms << " ms");
        // The base is a whole number of seconds, so into_second_ms is exactly how far into a
        // second the delay begins.
        scope.time.clock.now = 1'700'000'000'000 + c.into_second_ms;
        int64_t took = run(c.seconds);
        // For 2 seconds the result must lie above 2000 and at most 3000 ms; even 0 seconds takes
        // some time, up to 1000 ms.
        EXPECT_GT(took, c.seconds * 1000);
        EXPECT_LE(took, (c.seconds + 1) * 1000);
    }
}

TEST_F(DelayTest, EscOrEnterEndsAtOnce) {
    for (uint16_t key : {ESC, ENTER}) {
        // Script times count from start, and the first round has already moved the clock by 1500
        // ms, so start is set again for each key.
        scope.keys.start = scope.time.clock.now;
        scope.keys.at(1500, key);
        EXPECT_EQ(run(7), 1500);
        EXPECT_TRUE(scope.keys.keys.empty());
    }
}

TEST_F(DelayTest, OtherKeysAreDiscarded) {
    scope.keys.at(500, key_word(0x1E, 'a')).at(900, key_word(ks::F1, 0));
    // Neither key shortens the wait: 2 seconds still run to 3000 ms, with both keys taken from the
    // script.
    EXPECT_EQ(run(2), 3000);
    EXPECT_TRUE(scope.keys.keys.empty());
}

TEST_F(DelayTest, SpaceHoldsUntilTheNextKeyWhichIsSwallowed) {
    struct Case {
        const char* name;
        uint16_t hold, release;
        int64_t release_at, took;
    };
    // Both times count from the start of the delay, with the hold key at 500 ms. A release at
    // 10000 comes after the normal end at 3000, so the delay ends on release. A release at 1200
    // leaves the usual 3000. ALT_D holds just as SPACE does, until 6000.
    const Case cases[] = {
        {"released by Esc after the time", SPACE, ESC, 10'000, 10'000},
        {"released by a letter in time", SPACE, key_word(0x10, 'q'), 1'200, 3'000},
        {"a two-byte key ending in 32", ALT_D, ESC, 6'000, 6'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scope.keys.start = scope.time.clock.now;
        scope.keys.at(500, c.hold).at(c.release_at, c.release);
        EXPECT_EQ(run(2), c.took);
        EXPECT_TRUE(scope.keys.keys.empty());
    }
}

TEST_F(DelayTest, NegativeReturnsAtOnceLeavingKeys) {
    // Esc would end a running delay and be consumed; finding it still queued shows that a negative
    // count returns without taking a key.
    scope.keys.type(ESC);
    EXPECT_EQ(run(-1), 0);
    EXPECT_FALSE(scope.keys.keys.empty());
}
