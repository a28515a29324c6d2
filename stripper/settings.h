// VELTRA's run settings as one value: the command line builds it, the menu edits it,
// the filter and the print stage read it.
#pragma once
#include <cstddef>

// A name buffer holds any path the system accepts, plus room for a new extension.
constexpr size_t VELTRA_NAME_MAX = 4095;  // characters of a name, as PATH_MAX allows
constexpr size_t VELTRA_NAME_SIZE = VELTRA_NAME_MAX + 8;

struct Settings {
    char source_name[VELTRA_NAME_SIZE] = {};  // empty: not given yet
    char target_name[VELTRA_NAME_SIZE] = {};  // empty: not given yet; COM1: the serial line only
    bool transmit = false;                    // /X, menu C; forced on by a COM1 target
    bool print_source = false;                // /PS, menu P S
    bool print_target = false;                // /PT, menu P T; never with a COM1 target
    bool go_at_once = false;                  // /G: no menu keys
};

// "COM1" in any case: the serial device, not a file name.
bool is_com1(const char* name);
// The run writes a target file (the target is not COM1).
bool writes_target_file(const Settings& settings);
