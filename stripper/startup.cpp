// VELTRA's start-up: the screen, the main window with its banner, the command line;
// then the menu screen and the filter, which ends the program.
#include <cstdio>
#include <cstdint>
#include <cstring>

#include <unistd.h>

#include "pc/devices/printer.h"
#include "pc/dos/command_line.h"
#include "pc/process/tty.h"
#include "pc/term/console.h"
#include "pc/term/display.h"
#include "pc/input/keyboard.h"
#include "screen/exit.h"
#include "screen/no_screen.h"
#include "screen/screen.h"
#include "screen/start.h"
#include "pc/process/lifecycle.h"
#include "pc/term/console.h"
#include "stripper/machine_profile.h"
#include "stripper/compare_run.h"
#include "stripper/message_window.h"
#include "stripper/restart_run.h"
#include "stripper/veltra.h"

namespace veltra {

namespace {

// Input ran out while a key was awaited: give the screen back and say so.
void input_ended(Runtime& rt) {
    exit_with_message(rt, VeltraStatus::Failed, 2, "\nVELTRA: no more keys on standard input.  Program aborted.\n");
}

// --machines: the profiles found, one a line, on standard output.
[[noreturn]] void list_machines(Runtime& rt) {
    std::vector<std::string> errors;
    std::string text;
    for (const std::string& line : machine_profile_list(machine_dirs_from_environment(), errors)) text += line + "\n";
    std::string said;
    for (const std::string& e : errors) said += "veltra: " + e + "\n";
    rt.undo.unwind_through(undo_key(say_end_lines));
    rt.console.puts(1, text.c_str());
    rt.console.puts(2, said.c_str());
    exit_program(rt, errors.empty() ? VeltraStatus::Done : VeltraStatus::Failed);
}

}  // namespace

int veltra_main(Runtime& rt, int argc, char** argv) {
    start_answer_version(rt, argc, argv, "VELTRA Version 1.03\n");
    // A comparison is text on standard output: no screen.
    if (compare_asked(argc, argv)) run_compare(rt, argc, argv);
    // The target on standard output: nothing else goes there, and a terminal there
    // shows the program, not the screen.
    if (target_is_standard_output(rt, argc, argv)) {
        rt.console.keep_stdout();
        if (isatty(STDOUT_FILENO) == 1) rt.tty.forgo();
    }
    rt.display.open();
    settle_without_screen(rt, "veltra", "/G", runs_with_menu(rt, argc, argv));
    rt.keyboard.set_end_handler([&rt] { input_ended(rt); });

    uint8_t monitor_type = init_video(rt);
    if (monitor_type == 7) rt.veltra.blue = 0;
    wn_init(rt.windows);
    push_screen_actions(rt);
    rt.veltra.main_window = wn_open(rt.windows, 800, layout::MAIN_ROW, layout::MAIN_COL, layout::MAIN_WIDTH, layout::MAIN_HEIGHT,
                          layout::main_text_attr(rt.veltra.blue), layout::main_frame_attr(rt.veltra.blue));
    if (rt.veltra.main_window == nullptr) exit_with_message(rt, VeltraStatus::Failed, 1, "\nUnable to open Main Window.  Program aborted.\n");
    wn_titla(rt.veltra.main_window, msg_title, layout::main_frame_attr(rt.veltra.blue));
    write_main_at(rt, layout::WHAT_IT_IS_ROW, layout::BANNER_COL, msg_what_it_is);
    write_main_at(rt, layout::NOTICE_ROW, layout::BANNER_COL, msg_notice);
    wn_sync(rt.veltra.main_window, 1);

    ParsedArgs parsed = parse_args(rt, argc, argv);
    switch (parsed.end) {
    case CommandLineEnd::Done:
        break;
    case CommandLineEnd::Help:
        exit_to_help(rt, VeltraStatus::Failed, false);
    case CommandLineEnd::TooManyNames:
        exit_to_help(rt, VeltraStatus::Failed, true);
    case CommandLineEnd::NameTooLong:
        exit_with_message(rt, VeltraStatus::Failed, 2, "\nVELTRA: a file name is longer than the system allows.  Program aborted.\n");
    case CommandLineEnd::Stopped:
        exit_program(rt, VeltraStatus::Failed);
    }
    Settings& settings = parsed.settings;
    if (settings.list_machines) list_machines(rt);
    if (std::string error = read_environment(rt, settings); !error.empty())
        exit_with_message(rt, VeltraStatus::Failed, 2, ("veltra: " + error + "\n").c_str());
    rt.printer.configure(settings.printer);
    if (!settings.option_error.empty()) exit_with_message(rt, 1, 2, settings.option_error.c_str());
    if (settings.dry_run) run_dry_run(rt, settings);
    if (settings.receive) run_receive(rt, settings);
    if (settings.go_at_once && settings.source_name[0] == '\0') settings.go_at_once = false;

    end_unless_going(rt, menu_screen(rt, settings));
    run_filter(rt, settings);
}

}  // namespace veltra
