// KORDIX's start-up: defaults, the command line, then the batch steps or the menu,
// and the run, which ends the program.
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pc/dos/command_line.h"
#include "pc/dos/file_name.h"
#include "pc/input/keyboard.h"
#include "pc/process/lifecycle.h"
#include "pc/term/console.h"
#include "pc/term/display.h"
#include "renumber/check.h"
#include "renumber/kordix.h"
#include "renumber/restore.h"
#include "screen/exit.h"
#include "screen/help_text.h"
#include "screen/no_screen.h"
#include "screen/screen.h"
#include "screen/start.h"

namespace kordix {
namespace {

const char* const LONG_OPTIONS[] = {"--targets", "--targets=lathe", "--check", "--whole-file", "--per-program",
                                    "--restore",
                                    // GNU cp's words for what becomes of an existing backup
                                    "--backup", "--backup=none", "--backup=off", "--backup=numbered",
                                    "--backup=t", "--backup=existing", "--backup=nil", "--backup=simple",
                                    "--backup=never", nullptr};
const char USAGE_LINE[] =
    "USAGE: KORDIX [source.ext] [backup.ext] [/Ival] [/M(+/-)] [/Sval] [/R] [?] [--targets[=lathe]] [--whole-file]\n"
    "              [--per-program] [--backup[=CONTROL]]\n"
    "       KORDIX --check [--targets=lathe] [--whole-file] [--per-program] [/Ival] [/M(+/-)] [/Sval] source.ext ...\n"
    "       KORDIX --restore source.ext";

// The run time's string-to-integer conversion; a value past 16 bits saturates.
int16_t switch_value(const char* text) {
    long value = std::strtol(text, nullptr, 10);
    if (value < INT16_MIN) return INT16_MIN;
    if (value > INT16_MAX) return INT16_MAX;
    return int16_t(value);
}

// A value switch's number as the run time's conversion reads it, kept to its range; a
// value taken otherwise than written gets its note ("Warning: /S5000 is above 2000;
// 2000 is used.").
int16_t switch_number(const char* arg, int16_t min, int16_t max, std::vector<std::string>& notes) {
    const char* text = arg + 2;
    char* end = nullptr;
    std::strtol(text, &end, 10);
    int16_t value = switch_value(text);
    int16_t used = std::clamp(value, min, max);
    std::string note;
    if (end == text) note = " has no digits; ";
    else if (value < min) note = " is below " + std::to_string(min) + "; ";
    else if (value > max) note = " is above " + std::to_string(max) + "; ";
    if (!note.empty()) notes.push_back("Warning: " + std::string(arg) + note + std::to_string(used) + " is used.");
    return used;
}

// The warning names the argument as given ("/Q", "-x").
void illegal_switch(Runtime& rt, const char* arg) {
    rt.console.puts(1, "\a");
    rt.console.printf(2, "Warning:  %s is an illegal ", arg);
    rt.console.puts(2, "command line switch parameter.");
    delay_seconds(rt, 2);
    clear_console_line(rt);
}

[[noreturn]] void exit_to_help(Runtime& rt, bool too_many) {
    if (help_as_text(rt)) {
        if (too_many) rt.console.puts(2, "Too many filenames... Program terminated\n");
        show_header(rt, true);
        show_help(rt);
        exit_program(rt, Status::Failed);
    }
    clear_screen(rt);
    show_header(rt);
    if (too_many) {
        pos_cursor(rt, 8, 19);
        rt.console.puts(2, "Too many filenames... Program terminated");
    }
    show_help(rt);
    exit_program(rt, Status::Failed);
}

[[noreturn]] void exit_name_too_long(Runtime& rt) {
    rt.console.puts(2, "\nKORDIX: a file name is longer than 127 characters.  Program terminated.\n");
    exit_program(rt, Status::Failed);
}

// kordix's switches and name buffers, for the shared command-line scan.
class KordixCommandLine final : public CommandLineProgram {
public:
    KordixCommandLine(Runtime& runtime, Settings& settings) : rt(runtime), settings_(settings) {}

    const char* const* own_switches() const override {
        static const char* const WORDS[] = {"I", "M", "M+", "M-", "R", "S", nullptr};
        return WORDS;
    }

    bool take_switch(char letter, const char* arg) override {
        switch (letter) {
        case 'I':
            settings_.increment = switch_number(arg, INCREMENT_MIN, INCREMENT_MAX, settings_.value_notes);
            break;
        case 'M':
            // The first /M- wins: a later /M+ is noted, as it changes nothing.
            if (arg[2] == '-') settings_.keep_blocking = false;
            else if (arg[2] == '+' && !settings_.keep_blocking)
                settings_.value_notes.push_back("Warning: " + std::string(arg) +
                                                " after /M- changes nothing; Maintain Blocking stays OFF.");
            break;
        case 'R':
            settings_.renumber_now = true;
            break;
        case 'S':
            settings_.start_value = switch_number(arg, START_MIN, START_MAX, settings_.value_notes);
            break;
        case '-':
            if (!take_long_option(arg)) illegal_switch(rt, arg);
            break;
        default:
            illegal_switch(rt, arg);
            break;
        }
        return true;
    }

    const char* const* long_options() const override { return LONG_OPTIONS; }

    // The options long_options() names (the scan meets only those: any other was
    // refused before it).
    bool take_long_option(const char* arg) {
        if (std::strncmp(arg, "--backup", 8) == 0 && (arg[8] == '\0' || arg[8] == '=')) {
            take_backup_control(arg[8] ? arg + 9 : nullptr);
            return true;
        }
        if (std::strcmp(arg, "--targets") == 0 || std::strcmp(arg, "--targets=lathe") == 0) {
            settings_.follow_references = true;
            settings_.lathe_references = arg[9] == '=';
        } else if (std::strcmp(arg, "--check") == 0) {
            settings_.check_only = true;
        } else if (std::strcmp(arg, "--whole-file") == 0) {
            settings_.whole_file = true;
        } else if (std::strcmp(arg, "--per-program") == 0) {
            settings_.per_program = true;
        } else if (std::strcmp(arg, "--restore") == 0) {
            settings_.restore = true;
        } else {
            return false;
        }
        return true;
    }

    // --check takes every name as one more program to check.
    char* free_name(int which) override {
        if (settings_.check_only) return which == 0 ? check_name_ : nullptr;
        if (which == 0) return has_source_name(settings_) ? nullptr : settings_.source_name;
        return has_backup_name(settings_) ? nullptr : settings_.backup_name;
    }

    void name_taken(int which) override {
        if (settings_.check_only && which == 0) settings_.check_names.emplace_back(check_name_);
    }

    size_t name_max() const override { return NAME_LEN_MAX; }

    // As GNU cp: --backup alone takes VERSION_CONTROL, else "existing". Without
    // --backup a VERSION_CONTROL that names a control still holds (more is kept, never
    // less); one that names none is then left alone.
    void take_backup_control(const char* word) {
        backup_given_ = true;
        if (!word) word = version_control_ && *version_control_ ? version_control_ : "existing";
        if (version_control_parse(word, settings_.backup_control)) return;
        rt.console.printf(2, "KORDIX: invalid argument '%s' for --backup: none, numbered, existing or simple.\n", word);
        exit_program(rt, Status::Failed);
    }
    void take_environment() {
        if (!backup_given_ && version_control_) version_control_parse(version_control_, settings_.backup_control);
    }

private:
    Runtime& rt;
    Settings& settings_;
    char check_name_[NAME_BUF_SIZE] = "";
    bool backup_given_ = false;
    const char* const version_control_ = std::getenv("VERSION_CONTROL");  // read once
};

// /R with a file name, --check or --restore: nothing of the run is asked in the menu.
bool runs_without_menu(int argc, char** argv, const CommandLineProgram& program) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--check") == 0 || std::strcmp(argv[i], "--restore") == 0) return true;
    return command_line_asks_batch(argc, argv, program, 'R');
}

bool asks_check(int argc, char** argv) {
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        if (std::strcmp(argv[i], "--check") == 0) return true;
    return false;
}

// An option kordix doesn't know ends the run before anything is read or written.
[[noreturn]] void exit_unknown_option(Runtime& rt, const char* arg, const CommandLineProgram& program) {
    std::string closest = command_line_closest_option(arg, program);
    rt.console.printf(2, "kordix: unknown option '%s'", arg);
    if (!closest.empty()) rt.console.printf(2, " (did you mean '%s'?)", closest.c_str());
    rt.console.puts(2, "\n");
    rt.console.puts(2, USAGE_LINE);
    rt.console.puts(2, "\n");
    exit_program(rt, Status::UnknownOption);
}

}  // namespace

ParsedArgs parse_args(Runtime& rt, int argc, char** argv) {
    ParsedArgs parsed{CommandLineEnd::Done, Settings{}};
    KordixCommandLine program(rt, parsed.settings);
    parsed.unknown_option = command_line_unknown_option(argc, argv, program);
    if (parsed.unknown_option) return parsed;
    // Known before the names come: with --check every name is a program to check.
    parsed.settings.check_only = asks_check(argc, argv);
    // A script's standard input is the script's: a run without the menu takes its keys
    // from the terminal only, from the first one on (an illegal switch's warning ahead
    // of /R).
    if (runs_without_menu(argc, argv, program)) rt.keyboard.set_origin(KeyOrigin::TerminalOnly);
    parsed.end = command_line_read(argc, argv, program);
    program.take_environment();
    return parsed;
}

bool batch_backup_name(Runtime& rt, Settings& settings) {
    char* backup_name = settings.backup_name;
    if (!has_backup_name(settings)) {
        std::strcpy(backup_name, settings.source_name);
        if (!file_name_set_ext(backup_name, "org", NAME_LEN_MAX)) return false;
    }
    // A link to the source under every new name is left to the run, which refuses to
    // write a backup over its source.
    for (int steps = 0;; ++steps) {
        NameApart step = file_name_keep_apart(backup_name, settings.source_name, steps, NAME_LEN_MAX, false);
        if (step == NameApart::Apart || step == NameApart::Exhausted) break;
        rt.console.puts(1, "\a");
        rt.console.puts(2, MSG_NAMES_MUST_DIFFER);
        delay_seconds(rt, 2);
        clear_console_line(rt);
        if (step == NameApart::TooLong) return false;
        rt.console.puts(2, "Renaming the backup file to ");
        rt.console.puts(2, backup_name);
        delay_seconds(rt, 2);
        clear_console_line(rt);
    }
    return true;
}

void end_unless_renumbering(Runtime& rt, MenuEnd end) {
    switch (end) {
    case MenuEnd::Renumber: return;
    case MenuEnd::Left: exit_program(rt, Status::Done);
    case MenuEnd::InputEnded: exit_program(rt, Status::Failed);
    }
}

}  // namespace kordix

int kordix_main(Runtime& rt, int argc, char** argv) {
    using namespace kordix;
    start_answer_version(rt, argc, argv, "KORDIX Version 1.03\n");
    rt.display.open();
    {
        Settings scratch;
        KordixCommandLine program(rt, scratch);
        bool menu = !runs_without_menu(argc, argv, program) && !command_line_asks_help(argc, argv, program);
        settle_without_screen(rt, "kordix", "/R", menu);
    }

    ParsedArgs parsed = parse_args(rt, argc, argv);
    if (parsed.unknown_option) {
        KordixCommandLine program(rt, parsed.settings);
        exit_unknown_option(rt, parsed.unknown_option, program);
    }
    switch (parsed.end) {
    case CommandLineEnd::Done:
    case CommandLineEnd::Stopped:  // no switch of kordix ends the scan
        break;
    case CommandLineEnd::Help:
        exit_to_help(rt, false);
    case CommandLineEnd::TooManyNames:
        exit_to_help(rt, true);
    case CommandLineEnd::NameTooLong:
        exit_name_too_long(rt);
    }
    Settings& settings = parsed.settings;
    if (settings.check_only) {
        for (const std::string& note : settings.value_notes) rt.console.printf(2, "%s\n", note.c_str());
        if (settings.check_names.empty()) {
            rt.console.puts(2, "KORDIX: --check needs the name of the program to check.\n");
            exit_program(rt, Status::Failed);
        }
        exit_program(rt, check_program(rt, settings));
    }
    if (settings.restore) {
        if (!has_source_name(settings)) {
            rt.console.puts(2, "KORDIX: --restore needs the name of the program to put back.\n");
            exit_program(rt, Status::Failed);
        }
        exit_program(rt, restore_program(rt, settings));
    }
    if (!has_source_name(settings)) settings.renumber_now = false;

    if (!settings.renumber_now) {
        clear_screen(rt);
        pos_cursor(rt, 0, 0);
        end_unless_renumbering(rt, run_menu(rt, settings));
    } else {
        rt.console.puts(2, "KORDIX\t");
        rt.console.puts(2, "Version 1.03");
        rt.console.puts(2, "\n");
        rt.console.puts(2, MAKER_NOTICE);
        rt.console.puts(2, "\n");
        // In a log each message is a line of its own that names the program's file.
        rt.console.log_lines(std::string("kordix: ") + settings.source_name + ": ");
        rt.undo.push({[&rt] { rt.console.end_log(); }});
        for (const std::string& note : settings.value_notes) {
            rt.console.puts(2, note.c_str());
            delay_seconds(rt, 2);
            clear_console_line(rt);
        }
        if (!batch_backup_name(rt, settings)) exit_name_too_long(rt);
    }
    renumber_and_exit(rt, settings);
}
