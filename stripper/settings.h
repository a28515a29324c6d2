// VELTRA's run settings as one value: the command line builds it, the menu edits it,
// the filter and the print stage read it.
#pragma once

class Runtime;
#include <cstddef>
#include <string>
#include <vector>

#include "pc/devices/printer.h"
#include "pc/devices/serial.h"
#include "stripper/machine_profile.h"
#include "stripper/receive_store.h"
#include "stripper/restart/restart_plan.h"

namespace veltra {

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
    bool whole_file = false;                  // --whole-file: a source without any '%' is all body
    bool receive = false;                     // --receive: receive programs instead of stripping
    std::string receive_name;                 // its FILE or DIR/; empty: the machine's receive_dir
    bool serve = false;                       // --serve: receive program after program until a signal
    ReceiveNaming receive_naming = ReceiveNaming::ONumber;  // names in a directory
    std::string machine;                      // --machine, VELTRA_MACHINE: the profile's name; empty: none
    bool list_machines = false;               // --machines: list the profiles found
    // --from N48210, --from-line 2917 (--force): send from that block on, after the
    // preamble that restores the state before it; the profile gives its retract lines.
    restart::RestartRequest restart;
    bool dry_run = false;                     // --dry-run: print the preamble and first blocks, send nothing
    std::string option_error;                 // a long option that can't be taken, said at start-up
    bool restarting() const { return !restart.block_number.empty() || restart.line != 0; }
    // "N48210" or "line 2917".
    std::string restart_where() const {
        return restart.block_number.empty() ? "line " + std::to_string(restart.line) : "N" + restart.block_number;
    }

    // From the environment (read_environment).
    SerialSettings line;                      // VELTRA_AUX, VELTRA_STTY, VELTRA_FLOW
    std::string log_path;                     // VELTRA_LOG: the transfer log; empty: none
    PrinterSettings printer;                  // VELTRA_PRN, VELTRA_PRINT_TIMEOUT; Esc stops a print
    MachineProfile profile;                   // the machine's profile as read (empty name: none)
    WireFormat wire;                          // how the program goes on the wire (the profile's)
    double idle_seconds = 10;                 // VELTRA_IDLE: a receive ends after a quiet this long; 0: never
    bool idle_valid = true;                   // false: VELTRA_IDLE is out of its range
};

// How long a print command may stay silent without a terminal (VELTRA_PRINT_TIMEOUT).
constexpr unsigned PRINT_TIMEOUT_SECONDS = 60;
// The longest quiet a receive waits for (a day).
constexpr double IDLE_SECONDS_MAX = 86400;

// The settings that come from the machine profile (--machine, VELTRA_MACHINE) and the
// environment, which overrides it. "" or what is wrong ("FILE:LINE: unknown key ...").
std::string read_environment(Runtime& rt, Settings& settings);
// Where machine profiles are looked for, from the environment.
std::vector<std::string> machine_dirs_from_environment();
// A flow mode's name in any case (xonxoff, rtscts, none); empty or null: the line's own.
SerialFlow flow_from_text(const char* text);
// Seconds from 0 to IDLE_SECONDS_MAX, or "none" (0: wait for ever). False when not.
bool idle_from_text(const char* text, double& seconds);

// "COM1" in any case: the serial device, not a file name.
bool is_com1(const char* name);
// The run writes a target file (the target is not COM1).
bool writes_target_file(const Settings& settings);
// A standard stream as a name: "-" (standard input as the source, standard output as
// the target), "/dev/stdin", "/dev/stdout", "/dev/stderr". Such a name is taken as it
// is: no '.' added, never renamed apart from the source, never asked about.
bool is_stream_name(const char* name);
// The name a run's file is opened by: "-" as the source is "/dev/stdin", as the target
// "/dev/stdout"; any other name is itself.
const char* open_name(const char* name, bool target);
// The target the menu offers for a source: the source with the extension 274, or
// standard output for a source read from standard input.
void default_target(Settings& settings);

}  // namespace veltra
