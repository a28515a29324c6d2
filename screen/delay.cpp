// The hold of whole seconds: Esc or Enter cuts it, Space holds it until one more key.
// Between clock readings it sleeps in the keyboard wait instead of spinning.
#include "pc/dos/clock.h"
#include "pc/input/keyboard.h"
#include "screen/screen.h"

namespace {
// Until the clock's next whole second, so the seconds count is read as it turns.
int ms_to_next_second() {
    int64_t into = ((clock_now_ms() % 1000) + 1000) % 1000;
    int ms = int(1000 - into);
    return ms < 1 ? 1 : ms > 1000 ? 1000 : ms;
}
}  // namespace

void vDelay(int16_t iNumberOfSeconds) {
    int64_t target = int64_t(iNumberOfSeconds) + 1;
    int64_t i2 = 0;
    int64_t start = clock_seconds();
    while (i2 < target) {
        bool had_key = false;
        if (keyboard_hit()) {
            had_key = true;
            int i1 = keyboard_getch();
            if (i1 == 27 || i1 == 13) return;
            if (i1 == 32) keyboard_getch();  // held until any key, which is dropped
        }
        // After a key read the clock at once, so a hold that outlasted the delay ends it.
        if (!had_key) keyboard_wait(ms_to_next_second());
        i2 = clock_seconds() - start;
    }
}
