// VELTRA's command line: its switches and its two names, for the shared scan.
#include <cstring>
#include <string>
#include <vector>

#include "pc/dos/command_line.h"
#include "pc/dos/dosfile.h"
#include "pc/dos/fold.h"
#include "pc/input/keyboard.h"
#include "stripper/veltra.h"

namespace veltra {

namespace {

class VeltraCommandLine final : public CommandLineProgram {
public:
    VeltraCommandLine(Runtime& runtime, Settings& settings) : rt(runtime), settings_(settings) {}

    const char* const* own_switches() const override {
        static const char* const WORDS[] = {"G", "PS", "PT", "X", nullptr};
        return WORDS;
    }

    bool take_switch(char letter, const char* arg) override {
        switch (letter) {
        case 'G':
            settings_.go_at_once = true;
            break;
        case 'P':
            if (arg[2] != '\0') {
                char which = fold_upper(arg[2]);
                if (which == 'S') settings_.print_source = true;
                if (which == 'T') settings_.print_target = true;
            }
            break;
        case 'X':
            settings_.transmit = true;
            if (settings_.target_name[0] == '\0') std::strcpy(settings_.target_name, "COM1");
            break;
        default:
            return warn_illegal_switch(rt, letter);
        }
        return true;
    }

    char* free_name(int which) override {
        char* buffer = which == 0 ? settings_.source_name : settings_.target_name;
        return buffer[0] == '\0' ? buffer : nullptr;
    }

    size_t name_max() const override { return VELTRA_NAME_MAX; }

    // For the "did you mean" of an unknown option; take_long_options decides.
    const char* const* long_options() const override {
        static const char* const OPTIONS[] = {"--receive", "--receive=", "--from", "--from=", "--from-line",
                                              "--from-line=", "--machine", "--machine=", "--machines", "--serve",
                                              "--whole-file", "--force", "--dry-run", nullptr};
        return OPTIONS;
    }

    // A target COM1 is the serial line, not a file: it gets no '.'; nor does a
    // standard stream.
    bool takes_as_given(int which, const char* name) const override {
        return (which == 1 && is_com1(name)) || is_stream_name(name);
    }
    // "-": the source from standard input, the target to standard output.
    bool dash_is_name() const override { return true; }

private:
    Runtime& rt;
    Settings& settings_;
};

// The long options, taken out of the command line before the DOS switches and names.
// A valued one is "--name VALUE" or "--name=VALUE".
struct LongOptions {
    bool receive = false;
    bool whole_file = false;
    bool from = false, from_line = false, force = false, dry_run = false;
    bool serve = false, machine = false, machines = false;
    std::string receive_name, from_value, line_value, machine_name;
    const char* unknown = nullptr;  // the first "--" argument that is none of them
};

bool take_valued(std::vector<char*>& rest, size_t i, const char* name, std::string& value) {
    const char* arg = rest[i];
    size_t n = std::strlen(name);
    if (std::strncmp(arg, name, n) != 0) return false;
    if (arg[n] == '=') {
        value = arg + n + 1;
    } else if (arg[n] != '\0') {
        return false;
    } else if (i + 1 < rest.size() && std::strncmp(rest[i + 1], "--", 2) != 0) {
        // The next word, unless it is the next option (--receive --serve).
        value = rest[i + 1];
        rest.erase(rest.begin() + long(i) + 1);
    }
    return true;
}

LongOptions take_long_options(std::vector<char*>& rest) {
    LongOptions o;
    for (size_t i = 1; i < rest.size(); ++i) {
        const char* arg = rest[i];
        if (std::strcmp(arg, "--") == 0) break;  // names only from here
        if (take_valued(rest, i, "--receive", o.receive_name)) o.receive = true;
        else if (take_valued(rest, i, "--from-line", o.line_value)) o.from_line = true;
        else if (take_valued(rest, i, "--from", o.from_value)) o.from = true;
        else if (take_valued(rest, i, "--machine", o.machine_name)) o.machine = true;
        else if (std::strcmp(arg, "--machines") == 0) o.machines = true;
        else if (std::strcmp(arg, "--serve") == 0) o.serve = true;
        else if (std::strcmp(arg, "--whole-file") == 0) o.whole_file = true;
        else if (std::strcmp(arg, "--force") == 0) o.force = true;
        else if (std::strcmp(arg, "--dry-run") == 0) o.dry_run = true;
        else {
            if (!o.unknown && std::strncmp(arg, "--", 2) == 0 && !command_line_common_option(arg)) o.unknown = arg;
            continue;
        }
        rest.erase(rest.begin() + long(i));
        --i;
    }
    return o;
}

bool all_digits(const std::string& s) {
    return !s.empty() && s.size() <= 18 && s.find_first_not_of("0123456789") == std::string::npos;
}

// The restart options into the settings, or what is wrong with them.
void take_restart(const LongOptions& o, Settings& settings) {
    std::string& error = settings.option_error;
    if (o.from && o.from_line) {
        error = "veltra: --from and --from-line name two places; give one.\n";
    } else if (o.from) {
        std::string digits = o.from_value;
        if (!digits.empty() && (digits[0] == 'N' || digits[0] == 'n')) digits.erase(0, 1);
        if (all_digits(digits)) settings.restart.block_number = digits;
        else error = "veltra: --from needs a block number, such as --from N48210.\n";
    } else if (o.from_line) {
        if (all_digits(o.line_value) && std::stoull(o.line_value) > 0) settings.restart.line = std::stoull(o.line_value);
        else error = "veltra: --from-line needs a line number of the source, such as --from-line 2917.\n";
    } else if (o.force || o.dry_run) {
        error = std::string("veltra: ") + (o.dry_run ? "--dry-run" : "--force") + " goes with --from or --from-line.\n";
    }
    if (error.empty() && o.receive && settings.restarting()) error = "veltra: --receive can't be restarted.\n";
    settings.restart.force = o.force;
    settings.dry_run = o.dry_run;
}

}  // namespace

bool target_is_standard_output(Runtime& rt, int argc, char** argv) {
    std::vector<char*> rest(argv, argv + argc);
    take_long_options(rest);
    Settings settings;
    VeltraCommandLine program(rt, settings);
    std::vector<const char*> names = command_line_names(int(rest.size()), rest.data(), program);
    return names.size() >= 2 && dosfile_standard_stream(open_name(names[1], true)) == 1;
}

bool runs_with_menu(Runtime& rt, int argc, char** argv) {
    std::vector<char*> rest(argv, argv + argc);
    LongOptions options = take_long_options(rest);
    if (options.receive || options.machines) return false;
    Settings settings;
    VeltraCommandLine program(rt, settings);
    int n = int(rest.size());
    return !command_line_asks_batch(n, rest.data(), program, 'G') && !command_line_asks_help(n, rest.data(), program);
}

ParsedArgs parse_args(Runtime& rt, int argc, char** argv) {
    ParsedArgs parsed{CommandLineEnd::Done, {}};
    // The long options are taken out first; the rest is the DOS command line, which
    // after --receive may name no file.
    std::vector<char*> rest(argv, argv + argc);
    LongOptions options = take_long_options(rest);
    bool receive = options.receive;
    Settings& s = parsed.settings;
    s.receive = receive;
    s.receive_name = options.receive_name;
    s.whole_file = options.whole_file;
    s.serve = options.serve;
    s.machine = options.machine_name;
    s.list_machines = options.machines;
    take_restart(options, parsed.settings);
    if (options.unknown) {
        // A mistyped option (--frm N140) must not run as if it weren't there: refused
        // before any file is opened or any switch is shown.
        std::string closest = command_line_closest_option(options.unknown, VeltraCommandLine(rt, s));
        s.option_error = std::string("veltra: unknown option '") + options.unknown + "'";
        if (!closest.empty()) s.option_error += " (did you mean '" + closest + "'?)";
        s.option_error += std::string("\n") + msg_usage + "\n";
        return parsed;
    }
    if ((options.machine && s.machine.empty()) || (s.serve && !receive)) {
        parsed.end = CommandLineEnd::Help;
        return parsed;
    }
    VeltraCommandLine program(rt, parsed.settings);
    // A script's standard input is the script's: a batch run (/G, --receive) takes its
    // keys from the terminal only, from the first one on (an illegal switch's warning
    // ahead of /G); so does a run whose program comes on standard input ("-").
    std::vector<const char*> names = command_line_names(int(rest.size()), rest.data(), program);
    bool program_on_stdin = !names.empty() && std::strcmp(names[0], "-") == 0;
    if (receive || program_on_stdin || command_line_asks_batch(int(rest.size()), rest.data(), program, 'G'))
        rt.keyboard.set_origin(KeyOrigin::TerminalOnly);
    parsed.end = command_line_read(int(rest.size()), rest.data(), program);
    if (receive && parsed.end == CommandLineEnd::Done && parsed.settings.source_name[0])
        parsed.end = CommandLineEnd::TooManyNames;
    return parsed;
}

}  // namespace veltra
