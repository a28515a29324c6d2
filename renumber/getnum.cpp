// Numeric entry: up to four digits, an optional leading '-', typed at the cursor.
#include "pc/term/console.h"
#include "pc/input/keyboard.h"
#include "pc/input/keys.h"
#include "renumber/kordix.h"

namespace kordix {

int16_t read_number(Runtime& rt, int16_t default_val) {
    int total = 0, sign = 1, count = 0, key = 0;
    for (;;) {
        key = rt.keyboard.getch();
        if (key == 0) {
            rt.keyboard.getch();  // a cursor or function key is used up whole
            break;
        }
        if (++count > 4) break;  // the fifth key has no effect
        if (key >= '0' && key <= '9') {
            char digit = char(key);
            rt.console.write(2, &digit, 1);
            total = total * 10 + (key - '0');
        } else if (key == '-' && count == 1 && sign == 1) {
            sign = -1;
            rt.console.puts(2, "-");
            --count;  // the sign is not one of the four keys
        } else {
            break;
        }
    }
    if (count == 1) return default_val;
    if (key == key_char::ESC) return default_val;  // Esc after digits cancels
    return int16_t(sign * total);
}

}  // namespace kordix
