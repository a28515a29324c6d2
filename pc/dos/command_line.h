// The DOS programs' command line, on a system whose paths begin with '/'. Each
// argument, from the first to the last, is a switch ("/G", "-x", "/I20": its letter
// is the second character, folded to upper case), a call for help ("?", "/?",
// "--help", "-h"), or a file name: the first names the source, the second the target (or
// backup), a third is one too many. "--" ends the switches: every argument after it
// is a file name. "--no-screen" is taken before the scan (start-up) and passed over.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// What the scan needs to know of the program it reads the command line for.
class CommandLineProgram {
public:
    // The program's switches as written after their '/' ("G", "PS"), ending in a
    // null. An argument that begins with '/' and holds a further '/' is a switch only
    // when it is, whole, one of them (in either case); otherwise it is a file name
    // ("/mnt/cnc/part.274"), whether its directory exists or not.
    virtual const char* const* own_switches() const = 0;
    // A switch other than help, by its folded letter. False ends the scan.
    virtual bool take_switch(char letter, const char* arg) = 0;
    // The buffer for name 0 (source) or 1 (target or backup), or null when that
    // name is given already.
    virtual char* free_name(int which) = 0;
    // The most characters a name buffer holds.
    virtual size_t name_max() const = 0;
    // Told when a name went into the buffer free_name gave for which.
    virtual void name_taken(int which) { (void)which; }
    // The program's options that begin with "--", exactly as spelled ("--targets"),
    // ending in a null; an entry ending in '=' takes any value after it. "--help" and
    // "--version" are every program's.
    virtual const char* const* long_options() const {
        static const char* const NONE[] = {nullptr};
        return NONE;
    }
    // True when the name is taken as it is, without the '.' of a name with no
    // extension (a device such as "COM1").
    virtual bool takes_as_given(int which, const char* name) const {
        (void)which;
        (void)name;
        return false;
    }
    // True when a lone "-" is a file name (a standard stream) rather than a switch.
    virtual bool dash_is_name() const { return false; }

protected:
    ~CommandLineProgram() = default;
};

// How the scan ended: every argument taken, help asked for, a third name, a name
// too long for its buffer, or a switch that ended it (take_switch gave false).
enum class CommandLineEnd { Done, Help, TooManyNames, NameTooLong, Stopped };

CommandLineEnd command_line_read(int argc, char** argv, CommandLineProgram& program);

// A program's settings as far as its command line went, and how the scan ended,
// which tells the program what to show.
template <class Settings>
struct CommandLineResult {
    CommandLineEnd end;
    Settings settings;
    const char* unknown_option = nullptr;  // the argument refused before the scan
};

// The first argument that begins with "--" and is none of the program's long options,
// or null. The arguments after a lone "--" are names, never options.
const char* command_line_unknown_option(int argc, char** argv, const CommandLineProgram& program);

// True for the options every program takes: "--help", "--version", "--no-screen".
bool command_line_common_option(const char* arg);

// The long option closest in spelling to an unknown one ("--target=lathe" gives
// "--targets=lathe"), or empty when none is close.
std::string command_line_closest_option(const char* arg, const CommandLineProgram& program);

// True when the argument is a switch rather than a file name.
bool command_line_is_switch(const char* arg, const CommandLineProgram& program);

// True when the arguments ask for a batch run: the switch with this (folded) letter
// and a file name, wherever they stand. Known before the scan, since a warning the
// scan shows may hold ahead of the switch.
bool command_line_asks_batch(int argc, char** argv, const CommandLineProgram& program, char letter);

// True when an argument asks for the version ("--version" or "-V"), which the
// programs answer before anything else.
bool command_line_asks_version(int argc, char** argv);

// True when an argument (before any "--") asks for a run without the screen
// ("--no-screen").
bool command_line_asks_no_screen(int argc, char** argv);

// True when an argument asks for help ("?", "/?", "--help", ...).
bool command_line_asks_help(int argc, char** argv, const CommandLineProgram& program);

// The arguments that are file names, in order.
std::vector<const char*> command_line_names(int argc, char** argv, const CommandLineProgram& program);
