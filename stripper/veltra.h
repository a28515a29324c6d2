// VELTRA's shared state and routines. Plain globals, as the program has always kept
// them: the settings of the run are filled by the command line and the menu and read
// by the filter and the print stage.
#pragma once
#include <cstddef>

#include "window/window.h"

// A name buffer holds any path the system accepts, plus room for a new extension.
constexpr size_t VELTRA_NAME_MAX = 4095;  // characters of a name, as PATH_MAX allows
constexpr size_t VELTRA_NAME_SIZE = VELTRA_NAME_MAX + 8;

extern char source_name[VELTRA_NAME_SIZE];
extern char target_name[VELTRA_NAME_SIZE];
extern char value_text[26];
extern wcb* main_window;
extern int go_at_once;
extern int transmit;
extern int print_source;
extern int print_target;
extern int blue;
extern unsigned char monitor_type;
extern int main_text_attr, main_border_attr;
extern int prompt_text_attr, prompt_border_attr;

extern const char msg_blank_line[];
constexpr size_t VELTRA_FIELD_LEN = 24;  // positions of a file-name entry field
extern const char field_mask[];
extern const char field_fill[];
extern const char msg_what_it_is[];
extern const char msg_notice[];
extern const char msg_title[];

// Start-up, command line, menu, filter: never returns.
[[noreturn]] int veltra_main(int argc, char** argv);

// The command line into the settings. Returns how parsing ended.
enum class ArgsEnd { Done, Help, TooManyNames, NameTooLong, WarningFailed };
ArgsEnd parse_args(int argc, char** argv);

// The exit action once the window library runs: closes the open windows, newest
// first, and gives the screen back (wn_exit). The program ends through screen/exit.h.
void close_windows();
// The way out to the banner and the help text on the cleared plain console; with
// too_many, the refusal of a third file name between them.
[[noreturn]] void exit_to_help(int status, bool too_many);

// Menu screen (drawn in every run) and its key loop.
void menu_screen();
void draw_yes_no(int row, int flag);
bool is_com1(const char* name);

// File names.
void ask_source();
void show_source();
void check_source();
void ask_target();
void check_target();
void check_target_exists();
char ask_file_reply(const char* name, int mode);
void set_new_ext(char* name, const char* ext);
void warn_same_names(int interactive);
bool same_name(const char* a, const char* b);

// Fixed screens.
void show_banner();
void show_help();
// The warning for an illegal switch letter, held 5 s; false when its window can't open.
bool warn_illegal_switch(char letter);

// The filter and its report; ends the program.
[[noreturn]] void run_filter();
