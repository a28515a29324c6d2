// VELTRA's part of the way out: its windows closed newest first and the screen given
// back, registered as the exit action; and the way out to the help text.
#include "pc/term/console.h"
#include "screen/exit.h"
#include "screen/help_text.h"
#include "screen/screen.h"
#include "stripper/veltra.h"

void close_windows() {
    while (wcb* top = wn_top()) wn_close(top);
    main_window = nullptr;
    wn_exit();
}

void exit_to_help(int status, bool too_many) {
    exit_run_actions();
    if (help_as_text()) {
        if (too_many) console_puts(2, "Too many filenames... Program terminated\n");
        show_banner();
        show_help();
        exit_program(status);
    }
    clear_screen();
    show_banner();
    if (too_many) {
        pos_cursor(7, 19);
        console_puts(2, "Too many filenames... Program terminated");
    }
    show_help();
    exit_program(status);
}
