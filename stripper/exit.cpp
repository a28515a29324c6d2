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

void close_windows(Runtime& rt) {
    while (wcb* top = wn_top()) wn_close(top);
    rt.veltra.main_window = nullptr;
    wn_exit();
}

void say_end_lines() {
    say_kept_message();
    transfer_log_say_warning();
}

void push_screen_actions(Runtime& rt) {
    rt.undo.push({say_end_lines}, undo_key(say_end_lines));
    rt.undo.push({[&rt] { close_windows(rt); }});
}

void exit_to_help(Runtime& rt, VeltraStatus status, bool too_many) {
    rt.undo.unwind_through(undo_key(say_end_lines));
    if (help_as_text()) {
        if (too_many) console_puts(2, "Too many filenames... Program terminated\n");
        show_banner();
        show_help();
        exit_program(rt, status);
    }
    clear_screen();
    show_banner();
    if (too_many) {
        pos_cursor(7, 19);
        console_puts(2, "Too many filenames... Program terminated");
    }
    show_help();
    exit_program(rt, status);
}

}  // namespace veltra
