/*
 * Sorts each argument into help, switch, name or passed over, by one set of rules that the scan
 * and most of the early questions share. The scan hands switches and names to the program as it
 * meets them and ends at the first one it can't take. The questions leave the program unchanged,
 * so they can be asked before the scan. Unknown "--" options are looked for separately, because
 * the scan itself treats such an argument as a switch with the letter '-'.
 */
#include "pc/dos/command_line.h"

#include <cstring>
#include <strings.h>

#include "pc/dos/file_name.h"
#include "pc/dos/fold.h"
#include "pc/dos/option_spelling.h"

// "/G" and even "/tmp" are switches, having no second '/'; "/mnt/part" is a name unless the
// program lists "mnt/part" as a switch.
bool command_line_is_switch(const char* arg, const CommandLineProgram& program) {
    if (arg[0] == '-') return arg[1] != '\0' || !program.dash_is_name();
    if (arg[0] != '/') return false;
    if (std::strchr(arg + 1, '/') == nullptr) return true;
    for (const char* const* word = program.own_switches(); *word != nullptr; ++word)
        if (strcasecmp(arg + 1, *word) == 0) return true;
    return false;
}

namespace {
// Passed: "--" and "--no-screen", which the scan steps over.
enum class ArgKind { Help, Switch, Name, Passed };

bool is_end_of_switches(const char* arg) { return std::strcmp(arg, "--") == 0; }
bool is_no_screen(const char* arg) { return std::strcmp(arg, "--no-screen") == 0; }

ArgKind kind_of(const char* arg, const CommandLineProgram& program) {
    if (is_end_of_switches(arg) || is_no_screen(arg)) return ArgKind::Passed;
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) return ArgKind::Help;
    if (command_line_is_switch(arg, program)) return fold_upper(arg[1]) == '?' ? ArgKind::Help : ArgKind::Switch;
    return arg[0] == '?' ? ArgKind::Help : ArgKind::Name;
}

// The kind of each argument in turn; after "--" every one is a name.
class ArgKinds {
public:
    explicit ArgKinds(const CommandLineProgram& program) : program_(program) {}
    // Remembers a "--" already met, so one object serves one pass, in argument order. The first
    // "--" is itself passed over; a second one is a name.
    ArgKind next(const char* arg) {
        if (names_only_) return ArgKind::Name;
        names_only_ = is_end_of_switches(arg);
        return kind_of(arg, program_);
    }

private:
    const CommandLineProgram& program_;
    bool names_only_ = false;
};
}  // namespace

CommandLineEnd command_line_read(int argc, char** argv, CommandLineProgram& program) {
    ArgKinds kinds(program);
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        ArgKind kind = kinds.next(arg);
        if (kind == ArgKind::Passed) continue;
        if (kind == ArgKind::Help) return CommandLineEnd::Help;
        if (kind == ArgKind::Switch) {
            // The whole argument goes along with the letter: "/i20" arrives as 'I' and "/i20".
            if (!program.take_switch(fold_upper(arg[1]), arg)) return CommandLineEnd::Stopped;
            continue;
        }
        // A null for name 0 means the source is given, so this name is the target; a null for both
        // means one name too many.
        int which = program.free_name(0) != nullptr ? 0 : 1;
        char* buffer = program.free_name(which);
        if (buffer == nullptr) return CommandLineEnd::TooManyNames;
        if (!file_name_take(buffer, program.name_max(), arg, program.takes_as_given(which, arg)))
            return CommandLineEnd::NameTooLong;
        program.name_taken(which);
    }
    return CommandLineEnd::Done;
}

namespace {
const char* const COMMON_OPTIONS[] = {"--help", "--version", "--no-screen", nullptr};

// Whether arg is one of the options in the list: exactly, or a "name=" entry and its value.
bool in_options(const char* arg, const char* const* options) {
    for (; *options != nullptr; ++options) {
        size_t len = std::strlen(*options);
        // An entry "--targets=" matches "--targets=lathe" and a bare "--targets=", but not
        // "--targets".
        bool takes_value = len > 0 && (*options)[len - 1] == '=';
        if (takes_value ? std::strncmp(arg, *options, len) == 0 : std::strcmp(arg, *options) == 0) return true;
    }
    return false;
}
}  // namespace

const char* command_line_unknown_option(int argc, char** argv, const CommandLineProgram& program) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--") == 0) break;
        // Arguments with a single '-' are left for take_switch to judge.
        if (std::strncmp(arg, "--", 2) != 0) continue;
        if (!in_options(arg, COMMON_OPTIONS) && !in_options(arg, program.long_options())) return arg;
    }
    return nullptr;
}

bool command_line_common_option(const char* arg) { return in_options(arg, COMMON_OPTIONS); }

std::string command_line_closest_option(const char* arg, const CommandLineProgram& program) {
    return option_closest(arg, {program.long_options(), COMMON_OPTIONS});
}

// The letter must be given in upper case, as it is compared with the folded one.
bool command_line_asks_batch(int argc, char** argv, const CommandLineProgram& program, char letter) {
    bool batch_switch = false;
    ArgKinds kinds(program);
    for (int i = 1; i < argc; ++i)
        if (kinds.next(argv[i]) == ArgKind::Switch && fold_upper(argv[i][1]) == letter) batch_switch = true;
    // Asked after the whole pass, so "part.274 /B" and "/B part.274" give the same answer.
    return batch_switch && !command_line_names(argc, argv, program).empty();
}

// Looks through all arguments, so it also finds help behind a switch or a third name that would
// end the scan.
bool command_line_asks_help(int argc, char** argv, const CommandLineProgram& program) {
    ArgKinds kinds(program);
    for (int i = 1; i < argc; ++i)
        if (kinds.next(argv[i]) == ArgKind::Help) return true;
    return false;
}

std::vector<const char*> command_line_names(int argc, char** argv, const CommandLineProgram& program) {
    std::vector<const char*> names;
    ArgKinds kinds(program);
    for (int i = 1; i < argc; ++i)
        if (kinds.next(argv[i]) == ArgKind::Name) names.push_back(argv[i]);
    return names;
}

bool command_line_asks_no_screen(int argc, char** argv) {
    for (int i = 1; i < argc && !is_end_of_switches(argv[i]); ++i)
        if (is_no_screen(argv[i])) return true;
    return false;
}

bool command_line_asks_version(int argc, char** argv) {
    for (int i = 1; i < argc && !is_end_of_switches(argv[i]); ++i)
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-V") == 0) return true;
    return false;
}
