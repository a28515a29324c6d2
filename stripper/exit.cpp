// VELTRA's part of the way out: its windows closed newest first and the screen given
// back, then the lines kept for the end; and the way out to the help text.
#include "pc/process/lifecycle.h"
#include "pc/term/console.h"
#include "screen/exit.h"
#include "screen/help_text.h"
#include "screen/screen.h"
#include "stripper/message_window.h"
#include "stripper/transfer_log.h"
#include "stripper/veltra.h"

namespace veltra {

void close_windows() {
    while (wcb* top = wn_top()) wn_close(top);
    main_window = nullptr;
    wn_exit();
}

void say_end_lines() {
    say_kept_message();
    transfer_log_say_warning();
}

void push_screen_actions() {
    lifecycle_push({say_end_lines, nullptr, nullptr});
    lifecycle_push({close_windows, nullptr, nullptr});
}

void exit_to_help(VeltraStatus status, bool too_many) {
    lifecycle_unwind_through(say_end_lines);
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

}  // namespace veltra
