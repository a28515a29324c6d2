// VELTRA's routines. The settings of the run are one value (stripper/settings.h),
// passed down; the main window and its colour are the screen's, set at start-up.
#pragma once
#include <cstddef>

#include "pc/dos/command_line.h"
#include "screen/runtime.h"
#include "stripper/layout.h"
#include "stripper/settings.h"
#include "stripper/status.h"
#include "window/window.h"

namespace veltra {

// A text at an interior position of the main window.
void write_main_at(Runtime& rt, int row, int col, const char* text);

extern const char msg_blank_line[];
extern const char msg_what_it_is[];
extern const char msg_notice[];
extern const char msg_title[];
// The one-line usage, atop the help text and after a refused option.
extern const char msg_usage[];

// Start-up, command line, menu, filter: never returns.
[[noreturn]] int veltra_main(Runtime& rt, int argc, char** argv);

// The command line into the settings (Stopped: the illegal-switch warning could
// not be shown).
using ParsedArgs = CommandLineResult<Settings>;
ParsedArgs parse_args(Runtime& rt, int argc, char** argv);
// True when the command line's target is standard output ("-", "/dev/stdout"): known
// before the screen is set up, since the stream then carries the program only.
bool target_is_standard_output(Runtime& rt, int argc, char** argv);
// False for a run that shows no menu: /G with a source, --receive, --machines, help.
bool runs_with_menu(Runtime& rt, int argc, char** argv);

// The undo actions of veltra's screen, pushed once the window library runs: the lines
// said at the end once the screen is back (say_end_lines), then above them the closing
// of the open windows, newest first, and the giving back of the screen (wn_exit).
// The program ends through screen/exit.h.
void push_screen_actions(Runtime& rt);
void close_windows(Runtime& rt);
void say_end_lines(Runtime& rt);
// The way out to the banner and the help text on the cleared plain console (lines of
// text where standard output is not the screen); with too_many, the refusal of a
// third file name between them (on a line of its own on standard error then).
[[noreturn]] void exit_to_help(Runtime& rt, VeltraStatus status, bool too_many);

// How the menu (or a file question in it) ended: the run is to start (Go); the user
// left (Exit) or asked for the help (Help), status 0; a file question was aborted
// (Aborted), or its window could not be opened (NoWindow), status 1.
enum class MenuEnd { Go, Exit, Help, Aborted, NoWindow };
// Menu screen (drawn in every run) and its key loop: completes the names and lets
// the user change the settings until the run starts, or says how it ended.
MenuEnd menu_screen(Runtime& rt, Settings& settings);
// The menu's end as the program's: returns only when the run is to start.
void end_unless_going(Runtime& rt, MenuEnd end);

// File names, in the main window's name fields and the warning window.
void ask_source(Runtime& rt, Settings& settings);
void show_source(Runtime& rt, Settings& settings);
// Go once the source is there (or a stream); else how the question ended.
MenuEnd check_source(Runtime& rt, Settings& settings);
void ask_target(Runtime& rt, Settings& settings);
void check_target(Runtime& rt, Settings& settings);
// Go once the target may be written; else how the question ended.
MenuEnd check_target_exists(Runtime& rt, Settings& settings);
// The warning window's question about a file name, and the user's answer.
enum class FileQuestion { MissingSource, ExistingTarget };
enum class FileReply {
    Abort,
    NewName,
    Overwrite,  // an existing target only
    NoWindow,   // the window could not be opened, so nothing was asked
};
FileReply ask_file_reply(Runtime& rt, const char* name, FileQuestion question);
// Gives name the extension ext (pc/dos/file_name.h); the buffer always has room.
void set_new_ext(char* name, const char* ext);
void warn_same_names(Runtime& rt, bool interactive, const char* source_name);

// Fixed screens.
void show_banner(Runtime& rt);
void show_help(Runtime& rt);
// The warning for an illegal switch letter, held 5 s; false when its window can't open.
bool warn_illegal_switch(Runtime& rt, char letter);

// The filter and its report; ends the program.
[[noreturn]] void run_filter(Runtime& rt, const Settings& settings);

// --receive: a program from the serial line into a new file; ends the program.
[[noreturn]] void run_receive(Runtime& rt, const Settings& settings);

}  // namespace veltra
