// A clock that moves only when told to, or when a scripted keyboard waits.
#pragma once
#include "pc/dos/clock.h"

struct FakeClock : ClockSource {
    int64_t now = 1'700'000'000'000;  // a calendar time in ms, on a whole second
    int64_t now_ms() override { return now; }
    void advance(int64_t ms) { now += ms; }
};

// A fake clock, for the runtime's options.
struct FakeClockScope {
    FakeClock clock;
};
