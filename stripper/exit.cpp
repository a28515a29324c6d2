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
    while (wcb* top = wn_top(rt.windows)) wn_close(top);
    rt.veltra.main_window = nullptr;
    wn_exit(rt.windows);
}

void say_end_lines(Runtime& rt) {
    say_kept_message(rt);
    transfer_log_say_warning(rt);
}

void push_screen_actions(Runtime& rt) {
    rt.undo.push({[&rt] { say_end_lines(rt); }}, undo_key(say_end_lines));
    rt.undo.push({[&rt] { close_windows(rt); }});
}

void exit_to_help(Runtime& rt, VeltraStatus status, bool too_many) {
    rt.undo.unwind_through(undo_key(say_end_lines));
    if (help_as_text(rt)) {
        if (too_many) rt.console.puts(2, "Too many filenames... Program terminated\n");
        show_banner(rt);
        show_help(rt);
        exit_program(rt, status);
    }
    clear_screen(rt);
    show_banner(rt);
    if (too_many) {
        pos_cursor(rt, 7, 19);
        rt.console.puts(2, "Too many filenames... Program terminated");
    }
    show_help(rt);
    exit_program(rt, status);
}

}  // namespace veltra
