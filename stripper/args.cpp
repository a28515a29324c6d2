// VELTRA's command line: its switches and its two names, for the shared scan.
#include <cstring>
#include <vector>

#include "pc/dos/command_line.h"
#include "pc/dos/fold.h"
#include "pc/input/keyboard.h"
#include "stripper/veltra.h"

namespace {

class VeltraCommandLine final : public CommandLineProgram {
public:
    explicit VeltraCommandLine(Settings& settings) : settings_(settings) {}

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
            return warn_illegal_switch(letter);
        }
        return true;
    }

    char* free_name(int which) override {
        char* buffer = which == 0 ? settings_.source_name : settings_.target_name;
        return buffer[0] == '\0' ? buffer : nullptr;
    }

    size_t name_max() const override { return VELTRA_NAME_MAX; }

    // A target COM1 is the serial line, not a file: it gets no '.'.
    bool takes_as_given(int which, const char* name) const override { return which == 1 && is_com1(name); }

private:
    Settings& settings_;
};

}  // namespace

ParsedArgs parse_args(int argc, char** argv) {
    ParsedArgs parsed{CommandLineEnd::DONE, {}};
    // "--receive FILE" (or --receive=FILE) and --whole-file are taken out first; the
    // rest is the DOS command line, which then may name no file.
    std::vector<char*> rest(argv, argv + argc);
    bool receive = false;
    for (size_t i = 1; i < rest.size(); ++i) {
        const char* arg = rest[i];
        if (std::strcmp(arg, "--whole-file") == 0) {
            parsed.settings.whole_file = true;
            rest.erase(rest.begin() + long(i));
            --i;
            continue;
        }
        if (std::strncmp(arg, "--receive=", 10) == 0) {
            parsed.settings.receive_name = arg + 10;
        } else if (std::strcmp(arg, "--receive") == 0 && i + 1 < rest.size()) {
            parsed.settings.receive_name = rest[i + 1];
            rest.erase(rest.begin() + long(i) + 1);
        } else if (std::strcmp(arg, "--receive") != 0) {
            continue;
        }
        receive = true;
        rest.erase(rest.begin() + long(i));
        --i;
    }
    if (receive && parsed.settings.receive_name.empty()) {
        parsed.end = CommandLineEnd::HELP;
        return parsed;
    }
    VeltraCommandLine program(parsed.settings);
    // A script's standard input is the script's: a batch run (/G, --receive) takes its
    // keys from the terminal only, from the first one on (an illegal switch's warning
    // ahead of /G).
    if (receive || command_line_asks_batch(int(rest.size()), rest.data(), program, 'G'))
        keyboard_set_origin(KeyOrigin::terminal_only);
    parsed.end = command_line_read(int(rest.size()), rest.data(), program);
    if (receive && parsed.end == CommandLineEnd::DONE && parsed.settings.source_name[0])
        parsed.end = CommandLineEnd::TOO_MANY_NAMES;
    return parsed;
}
