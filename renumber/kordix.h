// KORDIX's routines. Everything sits in its own namespace, since the tests link veltra
// too and it has routines of the same names.
#pragma once
#include <cstddef>
#include <cstdint>

#include "pc/dos/command_line.h"
#include "renumber/settings.h"
#include "renumber/status.h"
#include "screen/runtime.h"

namespace kordix {

extern const char MAKER_NOTICE[];            // the maker's notice line, as veltra shows it
extern const char MSG_NAMES_MUST_DIFFER[];   // "The source and backup file names MUST be different! "
extern const char MSG_TERMINATED_BY_USER[];  // "KORDIX terminated by user. "

// The command line into the settings; an unknown option stops it before the scan.
using ParsedArgs = CommandLineResult<Settings>;
ParsedArgs parse_args(Runtime& rt, int argc, char** argv);

// Batch mode: the default backup name, and a new extension while it names the source.
// False when the name would no longer fit its buffer.
bool batch_backup_name(Runtime& rt, Settings& settings);


// The banner; for_help: the banner of the help, which goes out as text where
// standard output is not the screen (the menu's banner stays on the screen).
void show_header(Runtime& rt, bool for_help = false);
void show_help(Runtime& rt);

// How the menu ended: the run is to start; the user left (help shown, exit, or an
// abort at a question), status Done; the input ran out at a name (said), status Failed.
enum class MenuEnd { Renumber, Left, InputEnded };
// The interactive menu: settles the names and settings with the user and says how it
// ended; the caller ends the program unless the run is to start.
MenuEnd run_menu(Runtime& rt, Settings& settings);
// The menu's end as the program's: it returns only when the run is to start.
void end_unless_renumbering(Runtime& rt, MenuEnd end);

// The existing-backup question for the file named in backup: Keep when the user
// accepts overwriting it or has typed another name into backup; Abort after "KORDIX
// terminated by user." is shown; InputEnded when the input ran out at the new name
// (said). The caller ends the program on all but Keep.
enum class BackupAnswer { Keep, Abort, InputEnded };
BackupAnswer ask_overwrite_backup(Runtime& rt, char* backup);
// A signed number of at most four digits typed at the cursor, or default_val when
// nothing usable was typed.
int16_t read_number(Runtime& rt, int16_t default_val);

// A file name typed at row, col as DOS line input takes it, into name, its trailing
// blanks dropped. Empty for an empty line, which leaves name as it was. A name too
// long for the buffer is refused on the second message line and asked again; at the
// end of input the reason is said and InputEnded returned.
enum class NameRead { Typed, Empty, InputEnded };
NameRead read_name(Runtime& rt, char* name, int row, int col);
// The end of input while the menu waits for a key (the keyboard's end handler) ends
// the program with status 1 and says why.
[[noreturn]] void input_ended_at_key(Runtime& rt);

// The run: backup copy, rewrite, report. Returns the exit status (Done, or 2 to 13).
Status renumber_run(Runtime& rt, const Settings& settings);
// The same, ending the program with that status.
[[noreturn]] void renumber_and_exit(Runtime& rt, const Settings& settings);

}  // namespace kordix

// Start-up, command line and the run: never returns.
[[noreturn]] int kordix_main(Runtime& rt, int argc, char** argv);
