#include "pc/dos/clock.h"

#include <time.h>

namespace {
ClockSource* g_clock = nullptr;
}

void clock_install(ClockSource* source) { g_clock = source; }

int64_t clock_now_ms() {
    if (g_clock) return g_clock->now_ms();
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int64_t clock_seconds() {
    int64_t ms = clock_now_ms();
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}
