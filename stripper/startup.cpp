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
void vInputEnded() {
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
    keyboard_set_end_handler(vInputEnded);

    fchMonitorType = uchInitVideo();
    if (fchMonitorType == 7) blue = 0;
    iWnBatrib = blue * 16 + 15;
    iWnWatrib = blue * 16 + 7;
    wn_init();
    exit_push_action(vCloseWindows);
    pWnMain = wn_open(800, 0, 0, 78, 23, iWnWatrib, iWnBatrib);
    if (pWnMain == nullptr) exit_with_message(1, 1, "\nUnable to open Main Window.  Program aborted.\n");
    wn_titla(pWnMain, pzTitle, blue * 16 + 15);
    wn_locate(pWnMain, 1, 11);
    wn_printf(pWnMain, "%s", pzMsgWhatItIs);
    wn_locate(pWnMain, 3, 11);
    wn_printf(pWnMain, "%s", pzMsgNotice);
    wn_sync(pWnMain, 1);
    iWnPromptWa = 0x74;
    iWnPromptBa = 0x74;
    std::memset(achSource, 0, sizeof achSource);
    std::memset(achTarget, 0, sizeof achTarget);
    std::memset(achTemp, 0, sizeof achTemp);

    switch (vParseArgs(argc, argv)) {
    case ArgsEnd::Done:
        break;
    case ArgsEnd::Help:
        vExitToHelp(1, false);
    case ArgsEnd::TooManyNames:
        vExitToHelp(1, true);
    case ArgsEnd::NameTooLong:
        exit_with_message(1, 2, "\nVELTRA: a file name is longer than the system allows.  Program aborted.\n");
    case ArgsEnd::WarningFailed:
        exit_program(1);
    }
    if (fGo && achSource[0] == '\0') fGo = 0;

    vMenuScreen();
    vRunFilter();
}
