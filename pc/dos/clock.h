// The clock: calendar time. The runtime's Clock reads the real one, or a test's source
// so that holds take no real time.
#pragma once
#include <cstdint>

struct ClockSource {
    virtual ~ClockSource() = default;
    virtual int64_t now_ms() = 0;  // calendar time in milliseconds
};

class Clock {
public:
    // nullptr: the real clock.
    explicit Clock(ClockSource* source = nullptr) : source_(source) {}
    int64_t now_ms() const;
    // Whole seconds, as the PC's time-of-day clock gives them.
    int64_t seconds() const;

private:
    ClockSource* source_;
};
