// VELTRA's start-up: the screen, the main window with its banner, the command line;
// then the menu screen and the filter, which ends the program.
#include <cstdio>
#include <cstring>

#include "pc/term/display.h"
#include "pc/input/keyboard.h"
#include "screen/exit.h"
#include "screen/screen.h"
#include "stripper/veltra.h"

namespace {

// Input ran out while a key was awaited: give the screen back and say so.
void input_ended() {
    exit_with_message(1, 2, "\nVELTRA: no more keys on standard input.  Program aborted.\n");
}

}  // namespace

int veltra_main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs("VELTRA Version 1.03\n", stdout);
            exit_program(0);
        }
    }
    display_open();
    keyboard_set_end_handler(input_ended);

    monitor_type = init_video();
    if (monitor_type == 7) blue = 0;
    main_border_attr = blue * 16 + 15;
    main_text_attr = blue * 16 + 7;
    wn_init();
    exit_push_action(close_windows);
    main_window = wn_open(800, 0, 0, 78, 23, main_text_attr, main_border_attr);
    if (main_window == nullptr) exit_with_message(1, 1, "\nUnable to open Main Window.  Program aborted.\n");
    wn_titla(main_window, msg_title, blue * 16 + 15);
    wn_locate(main_window, 1, 11);
    wn_printf(main_window, "%s", msg_what_it_is);
    wn_locate(main_window, 3, 11);
    wn_printf(main_window, "%s", msg_notice);
    wn_sync(main_window, 1);
    prompt_text_attr = 0x74;
    prompt_border_attr = 0x74;
    std::memset(source_name, 0, sizeof source_name);
    std::memset(target_name, 0, sizeof target_name);
    std::memset(value_text, 0, sizeof value_text);

    switch (parse_args(argc, argv)) {
    case ArgsEnd::Done:
        break;
    case ArgsEnd::Help:
        exit_to_help(1, false);
    case ArgsEnd::TooManyNames:
        exit_to_help(1, true);
    case ArgsEnd::NameTooLong:
        exit_with_message(1, 2, "\nVELTRA: a file name is longer than the system allows.  Program aborted.\n");
    case ArgsEnd::WarningFailed:
        exit_program(1);
    }
    if (go_at_once && source_name[0] == '\0') go_at_once = 0;

    menu_screen();
    run_filter();
}
