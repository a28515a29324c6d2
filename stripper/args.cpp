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

ArgsEnd parse_args(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0) return ArgsEnd::Help;
        if (switches_is_switch(arg)) {
            char letter = fold_upper(arg[1]);
            switch (letter) {
            case 'G':
                go_at_once = 1;
                break;
            case 'P':
                if (arg[2] != '\0') {
                    char which = fold_upper(arg[2]);
                    if (which == 'S') print_source = 1;
                    if (which == 'T') print_target = 1;
                }
                break;
            case 'X':
                transmit = 1;
                if (target_name[0] == '\0') std::strcpy(target_name, "COM1");
                break;
            case '?':
                return ArgsEnd::Help;
            default:
                if (!warn_illegal_switch(letter)) return ArgsEnd::WarningFailed;
                break;
            }
            continue;
        }
        if (arg[0] == '?') return ArgsEnd::Help;
        if (source_name[0] == '\0') {
            if (!take_name(source_name, arg, false)) return ArgsEnd::NameTooLong;
        } else if (target_name[0] == '\0') {
            if (!take_name(target_name, arg, true)) return ArgsEnd::NameTooLong;
        } else {
            return ArgsEnd::TooManyNames;
        }
    }
    return ArgsEnd::Done;
}
