// KORDIX's run settings as one value: the command line builds it, the menu edits it,
// the run reads it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/dos/version_control.h"

namespace kordix {

constexpr size_t NAME_BUF_SIZE = 128;  // a name buffer: 127 characters and the zero
constexpr size_t NAME_LEN_MAX = NAME_BUF_SIZE - 1;
constexpr int16_t INCREMENT_MIN = 1, INCREMENT_MAX = 50;
constexpr int16_t START_MIN = 0, START_MAX = 2000;

// A name holding its placeholder has not been given yet (case counts).
constexpr char NO_SOURCE_NAME[] = "nosource.";
constexpr char NO_BACKUP_NAME[] = "nobackup.";

struct Settings {
    char source_name[NAME_BUF_SIZE] = "nosource.";
    char backup_name[NAME_BUF_SIZE] = "nobackup.";
    int16_t start_value = 10;
    int16_t increment = 10;
    bool keep_blocking = true;  // Maintain Blocking
    bool renumber_now = false;  // /R: no menu, messages on the console line
    // References to blocks (GOTO n, M99/M97/M96 P): rewritten to follow their blocks
    // (--targets), with the lathe cycles' P and Q too (--targets=lathe); otherwise a
    // run only warns about those left pointing elsewhere.
    bool follow_references = false;
    bool lathe_references = false;
    bool check_only = false;  // --check: read the programs and report, change nothing
    std::vector<std::string> check_names;  // the programs --check reads
    bool whole_file = false;  // --whole-file: a program without any '%' is all body
    bool per_program = false;  // --per-program: each program of the file numbered from start_value
    bool restore = false;     // --restore: the original of a rewrite cut short put back
    // What becomes of an existing backup (--backup, VERSION_CONTROL): by default the
    // new one replaces it.
    VersionControl backup_control = VersionControl::None;
    // Values the command line took otherwise than written (/S5000 is 2000), each said
    // once on one line: on standard error in batch, on the message line in the menu.
    std::vector<std::string> value_notes;
};

bool has_source_name(const Settings& settings);
bool has_backup_name(const Settings& settings);

}  // namespace kordix
