// The ways out of VELTRA: windows closed newest first, the screen given back, then
// any message, so it stays on the user's own screen.
#include <cstdlib>
#include <cstring>

#include "pc/input/console.h"
#include "screen/screen.h"
#include "stripper/veltra.h"

void (*vExitHook)(int status) = nullptr;

namespace {
// Tests set the hook to leave by an exception instead of ending the process.
[[noreturn]] void vEnd(int status) {
    if (vExitHook) vExitHook(status);
    std::exit(status);
}

void vCloseAll() {
    while (wcb* top = wn_top()) wn_close(top);
    pWnMain = nullptr;
    wn_exit();
}
}  // namespace

void vExitWithMessage(int status, int fd, const char* message) {
    vCloseAll();
    if (message) console_puts(fd, message);
    vEnd(status);
}

void vExitProgram(int status) { vExitWithMessage(status, 1, nullptr); }

void vExitToHelp(int status, bool too_many) {
    vCloseAll();
    vClearScreen();
    vHeader();
    if (too_many) {
        vPosCursor(7, 19);
        console_puts(2, "Too many filenames... Program terminated");
    }
    vHelpScreen();
    vEnd(status);
}
