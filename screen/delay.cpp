// The hold of whole seconds: Esc or Enter cuts it, Space holds it until one more key.
// Between clock readings it sleeps in the keyboard wait instead of spinning.
#include "pc/dos/clock.h"
#include "pc/input/keyboard.h"
#include "pc/input/keys.h"
#include "pc/process/tty.h"
#include "screen/screen.h"
#include "screen/runtime.h"

namespace {
// Until the clock's next whole second, so the seconds count is read as it turns.
int ms_to_next_second(Runtime& rt) {
    int64_t into = ((rt.clock.now_ms() % 1000) + 1000) % 1000;
    int ms = int(1000 - into);
    return ms < 1 ? 1 : ms > 1000 ? 1000 : ms;
}
}  // namespace

void delay_seconds(Runtime& rt, int16_t seconds) {
    // Nobody can cut the hold short or read the message: keys from a terminal that
    // isn't there, or a run told not to use the screen.
    if (!rt.keyboard.keys_can_come() || rt.tty.forgone()) return;
    int64_t target = int64_t(seconds) + 1;
    int64_t elapsed = 0;
    int64_t start = rt.clock.seconds();
    while (elapsed < target) {
        bool had_key = false;
        if (rt.keyboard.hit()) {
            had_key = true;
            int key = rt.keyboard.getch();
            if (key == key_char::ESC || key == key_char::ENTER) return;
            if (key == 32) rt.keyboard.getch();  // held until any key, which is dropped
        }
        // After a key read the clock at once, so a hold that outlasted the delay ends it.
        if (!had_key) rt.keyboard.wait(ms_to_next_second(rt));
        elapsed = rt.clock.seconds() - start;
    }
}
