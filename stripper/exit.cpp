// VELTRA's part of the way out: its windows closed newest first and the screen given
// back, registered as the exit action; and the way out to the help text.
#include "pc/input/console.h"
#include "screen/exit.h"
#include "screen/screen.h"
#include "stripper/veltra.h"

void vCloseWindows() {
    while (wcb* top = wn_top()) wn_close(top);
    pWnMain = nullptr;
    wn_exit();
}

void vExitToHelp(int status, bool too_many) {
    exit_run_actions();
    vClearScreen();
    vHeader();
    if (too_many) {
        vPosCursor(7, 19);
        console_puts(2, "Too many filenames... Program terminated");
    }
    vHelpScreen();
    exit_program(status);
}
