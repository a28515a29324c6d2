#include <gtest/gtest.h>

#include "tests/support/test_runtime.h"

#include <cstdlib>
#include <ctime>
#include <set>
#include <unistd.h>
#include <string>

#include "pc/dos/dosfile.h"
#include "pc/term/render.h"
#include "pc/term/video.h"
#include "stripper/send_progress.h"
#include "stripper/transfer_log.h"
#include "support/fake_clock.h"
#include "support/temp_files.h"
#include "window/window.h"
#include "tests/support/quiet_signals.h"

using namespace veltra;

namespace {

TEST(ProgressText, EachStateOfASend) {
    struct Case {
        ProgressLine line;
        const char* text;
    } cases[] = {
        {{123456, 37, 252, -1, -1}, "Sent 123456 bytes   37%   about 4:12 left"},
        {{500, -1, -1, -1, -1}, "Sent 500 bytes"},  // a pipe: no size, no rate
        {{500, 0, -1, -1, -1}, "Sent 500 bytes   0%"},
        {{9, 99, 3725, -1, -1}, "Sent 9 bytes   99%   about 62:05 left"},
        {{9, 50, 10, 42'999, -1}, "Machine asked to wait (XOFF) for 0:42"},
        {{9, 100, 0, -1, 345}, "Waiting for the machine: 345 bytes still queued"},
        {{9, 50, 10, -1, -1, 7'400}, "No byte taken for 0:07"},
        {{9, 50, 10, 8'000, -1, 7'400}, "Machine asked to wait (XOFF) for 0:08"},  // the machine's word first
    };
    for (const Case& c : cases) EXPECT_EQ(progress_text(c.line), c.text);
}

TEST(SendRate, FromTheFirstPushBackAndSteadyOverTheWholeSend) {
    SendRate rate;
    rate.add(0, 0, false);
    rate.add(100, 20'000, false);  // the driver's buffers fill at once
    EXPECT_LT(rate.per_second(500, 20'000), 0);  // under a second: no rate yet
    int64_t t = 200;
    uint64_t out = 20'000;
    rate.add(t, out, true);  // full: from now on the line's own pace
    for (; t < 20'200; t += 100) rate.add(t, out += 100, true);  // 1000 bytes a second
    EXPECT_NEAR(rate.per_second(t, out), 1000, 10);
    for (; t < 30'200; t += 100) rate.add(t, out += 10, true);  // a slow stretch moves it a little
    EXPECT_NEAR(rate.per_second(t, out), 700, 10);
}

// The row as the user sees it, and what its updates cost on the terminal.
class SendProgressRow : public ::testing::Test {
protected:
    TestRuntime test;
    Runtime& rt = test.rt;
    void SetUp() override {
        wn_init(rt.windows);
        window = wn_open(rt.windows, 800, 0, 0, 78, 23, 0x17, 0x1F);
        ASSERT_NE(window, nullptr);
        std::string program(100'000, 'x');
        write_file(source_name, program);
        ASSERT_TRUE(source.open(source_name.c_str()));
    }
    void TearDown() override {
        source.close();
        wn_close(window);
        wn_exit(rt.windows);
    }
    std::string row21() {
        std::string text;
        for (int c = 10; c < 70; ++c) text += char(rt.video.screen().cells[22][c].ch);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    FakeClockScope time;
    Clock clock{&time.clock};
    TempDir dir;
    std::string source_name = dir.file("part.nc");
    DosReader source{quiet_signals()};
    wcb* window = nullptr;
};

TEST_F(SendProgressRow, AtMostFourRedrawsASecondEachAFewBytes) {
    SendProgress progress(clock, window, source);
    RenderCaps caps = render_ansi_caps();
    RenderFront front;
    std::string out;
    render_frame(front, rt.video.screen(), 0, caps, out);
    std::set<std::string> rows;
    size_t most = 0;
    int draws = 0;
    SerialStatus st;
    for (int i = 0; i < 200; ++i) {  // 10 s, told every 50 ms
        source.get();                 // the pass takes source bytes as it sends
        st.written += 40;
        st.out = st.written;
        progress.status(st);
        out.clear();
        render_frame(front, rt.video.screen(), 0, caps, out);
        if (!out.empty()) ++draws;
        most = std::max(most, out.size());
        rows.insert(row21());
        time.clock.advance(50);
    }
    EXPECT_LE(draws, 41);
    EXPECT_GE(draws, 20);
    EXPECT_LE(most, 256u);
    EXPECT_GT(rows.size(), 10u);
    // 196 of 100000 source bytes made 7840 of about 4000000 at some 800 a second.
    EXPECT_EQ(row21().substr(0, 30), "Sent 7840 bytes   0%   about 8");

    st.xoff_since_ms = time.clock.now;
    time.clock.advance(42'000);
    progress.status(st);
    EXPECT_EQ(row21(), "Machine asked to wait (XOFF) for 0:42");
    progress.clear();
    EXPECT_EQ(row21(), "");
}

TEST_F(SendProgressRow, TheTimeLeftFollowsTheRate) {
    SendProgress progress(clock, window, source);
    SerialStatus st;
    for (int i = 0; i < 40; ++i) {  // 1000 source bytes a second
        for (int k = 0; k < 250; ++k) source.get();
        st.written += 250;
        st.out = st.written;
        progress.status(st);
        time.clock.advance(250);
    }
    // 10000 of 100000 gone out: 90000 more at 1000 a second.
    EXPECT_EQ(row21(), "Sent 10000 bytes   10%   about 1:30 left");
}

TEST_F(SendProgressRow, TheShareAndTheTimeLeftCountWhatHasGoneOutNotWhatWasRead) {
    SendProgress progress(clock, window, source);
    SerialStatus st;
    for (int k = 0; k < 50'000; ++k) source.get();
    st.written = 50'000;  // half the program made and handed over
    for (int i = 0; i <= 40; ++i) {  // the line takes 500 a second from a driver that holds the rest
        st.out = uint64_t(i) * 125;
        st.pushed_back = true;
        progress.status(st);
        if (i < 40) time.clock.advance(250);
    }
    // 5000 of 100000 out at 500 a second: 95000 more take 190 s.
    EXPECT_EQ(row21(), "Sent 5000 bytes   5%   about 3:10 left");
}

TEST_F(SendProgressRow, ALineThatTakesNothingSaysSoAfterTwoSeconds) {
    SendProgress progress(clock, window, source);
    SerialStatus st;
    source.get();
    st.written = st.out = 100;
    for (int i = 0; i < 30; ++i) {  // 7.5 s without a byte out
        progress.status(st);
        time.clock.advance(250);
    }
    progress.status(st);
    EXPECT_EQ(row21(), "No byte taken for 0:07");
    st.out = 101;
    time.clock.advance(250);
    progress.status(st);
    EXPECT_EQ(row21().substr(0, 14), "Sent 101 bytes");
}

TEST_F(SendProgressRow, NothingDrawnWithoutAWindow) {
    SendProgress progress(clock, nullptr, source);
    std::string before = row21();
    SerialStatus st;
    st.written = 99;
    progress.status(st);
    progress.clear();
    EXPECT_EQ(row21(), before);
}

TEST(TransferLog, OneTabSeparatedLinePerTransfer) {
    setenv("TZ", "UTC", 1);
    tzset();
    TransferRecord record;
    record.direction = "send";
    record.device = "/dev/ttyUSB0";
    record.file = "my\tpart.nc";
    record.bytes = 12345;
    record.started_ms = 1'700'000'000'000;
    record.ended_ms = 1'700'000'001'500;
    record.result = "stopped: Esc";
    record.machine = "haas1";
    // The start time; a relative file name as the absolute one it meant.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    std::string dir = std::string(cwd) == "/" ? "/" : std::string(cwd) + "/";
    EXPECT_EQ(transfer_log_line(record), "2023-11-14T22:13:20+00:00\tsend\t/dev/ttyUSB0\t" + dir +
                                             "my part.nc\t12345\t1.500\tstopped: Esc\thaas1\n");
    setenv("TZ", "CET-1", 1);
    tzset();
    EXPECT_EQ(transfer_log_line(record).substr(0, 26), "2023-11-14T23:13:20+01:00\t");
    unsetenv("TZ");
    tzset();
}

}  // namespace
