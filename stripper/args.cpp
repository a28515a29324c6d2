// VELTRA's command line: switches by their second character, then up to two names.
#include <cstring>

#include "pc/dos/fold.h"
#include "pc/dos/switches.h"
#include "stripper/veltra.h"

namespace {

// Copies a name, with a '.' appended when it holds none (never to COM1 as a target).
bool take_name(char* buffer, const char* arg, bool allow_com1) {
    bool add_dot = std::strchr(arg, '.') == nullptr && !(allow_com1 && is_com1(arg));
    if (std::strlen(arg) + (add_dot ? 1 : 0) > VELTRA_NAME_MAX) return false;
    std::strcpy(buffer, arg);
    if (add_dot) std::strcat(buffer, ".");
    return true;
}

}  // namespace

ParsedArgs parse_args(int argc, char** argv) {
    ParsedArgs parsed{ArgsEnd::DONE, {}};
    Settings& settings = parsed.settings;
    auto end = [&parsed](ArgsEnd how) {
        parsed.end = how;
        return parsed;
    };
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0) return end(ArgsEnd::HELP);
        if (switches_is_switch(arg)) {
            char letter = fold_upper(arg[1]);
            switch (letter) {
            case 'G':
                settings.go_at_once = true;
                break;
            case 'P':
                if (arg[2] != '\0') {
                    char which = fold_upper(arg[2]);
                    if (which == 'S') settings.print_source = true;
                    if (which == 'T') settings.print_target = true;
                }
                break;
            case 'X':
                settings.transmit = true;
                if (settings.target_name[0] == '\0') std::strcpy(settings.target_name, "COM1");
                break;
            case '?':
                return end(ArgsEnd::HELP);
            default:
                if (!warn_illegal_switch(letter)) return end(ArgsEnd::WARNING_FAILED);
                break;
            }
            continue;
        }
        if (arg[0] == '?') return end(ArgsEnd::HELP);
        if (settings.source_name[0] == '\0') {
            if (!take_name(settings.source_name, arg, false)) return end(ArgsEnd::NAME_TOO_LONG);
        } else if (settings.target_name[0] == '\0') {
            if (!take_name(settings.target_name, arg, true)) return end(ArgsEnd::NAME_TOO_LONG);
        } else {
            return end(ArgsEnd::TOO_MANY_NAMES);
        }
    }
    return parsed;
}
