// The clock: calendar time, replaceable so tests of holds take no real time.
#pragma once
#include <cstdint>

struct ClockSource {
    virtual ~ClockSource() = default;
    virtual int64_t now_ms() = 0;  // calendar time in milliseconds
};

// nullptr puts the real clock back.
void clock_install(ClockSource* source);

int64_t clock_now_ms();
// Whole seconds, as the PC's time-of-day clock gives them.
int64_t clock_seconds();
