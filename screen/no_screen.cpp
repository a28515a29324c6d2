/*
 * Settles a run whose terminal is present but whose display is not active: without a menu it drops
 * the terminal and returns, with one it ends the process.
 */
#include "screen/no_screen.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "pc/process/tty.h"
#include "pc/term/console.h"
#include "pc/term/display.h"
#include "screen/exit.h"
#include "screen/runtime.h"

void settle_without_screen(Runtime& rt, const char* program, const char* batch_switch, bool menu) {
    if (!rt.tty.present() || rt.display.active()) return;
    if (!menu) {
        rt.tty.give_up();
        return;
    }
    const char* term = std::getenv("TERM");
    // getenv gives null for an unset TERM, which std::string can't take; the notice then reads
    // "(TERM=)".
    std::string notice = std::string(program) + ": this terminal (TERM=" + (term ? term : "") +
                         ") can't show the menu; use a terminal such as xterm, or " + batch_switch + ".\n";
    rt.console.write(STDERR_FILENO, notice.data(), notice.size());
    exit_program(rt, 1);
}
