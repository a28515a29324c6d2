/*
 * Gives calendar time from the source or the system.
 */
#include "pc/dos/clock.h"

#include <time.h>

int64_t Clock::now_ms() const {
    if (source_) return source_->now_ms();
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int64_t Clock::seconds() const {
    int64_t ms = now_ms();
    // Rounds down before 1970: -1 gives -1, -1001 gives -2.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}
