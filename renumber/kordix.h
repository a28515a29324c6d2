// KORDIX's shared state and routines. The run settings are plain globals: the command
// line (and later the menu) fill them, the run reads them. Everything sits in its own
// namespace, since the tests link veltra too and it has routines of the same names.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kordix {

constexpr size_t NAME_BUF_SIZE = 128;  // a name buffer: 127 characters and the zero
constexpr size_t NAME_LEN_MAX = NAME_BUF_SIZE - 1;
constexpr int16_t INCR_MIN = 1, INCR_MAX = 50;
constexpr int16_t START_MIN = 0, START_MAX = 2000;

// A name buffer holding its placeholder has not been given yet (case counts).
extern const char pzNoSource[];  // "nosource."
extern const char pzNoBackup[];  // "nobackup."
extern const char pzNotice[];    // the maker's notice line, as veltra shows it

extern char sfile[NAME_BUF_SIZE];
extern char tfile[NAME_BUF_SIZE];
extern char ext[4];
extern int16_t start_val;
extern int16_t incrval;
extern bool fSaveBlock;
extern bool fGoRenum;

// The defaults of a new run.
void set_defaults();

// The command line into the settings; how it ended tells the caller what to show.
enum class ArgsEnd { Done, Help, TooManyNames, NameTooLong };
ArgsEnd parse_args(int argc, char** argv);

// Batch mode: the default backup name, and a new extension while it names the source.
// False when the name would no longer fit its buffer.
bool batch_backup_name();

// Cuts fname at its first '.', blank or end and appends '.' and new_ext. False, with
// fname unchanged, when the result would not fit a name buffer.
bool get_new_ext(char* fname, const char* new_ext);
// Names that lead to one file: equal without regard to case, or the same file under
// another spelling or through a link.
bool same_names(const char* a, const char* b);
int16_t iMinMax(int16_t value, int16_t minval, int16_t maxval);

void vHeader();
void help_screen();

// The interactive menu: settles the names and settings with the user and returns when
// the run is to start; help and exit end the program from inside.
void run_menu(char* sfile, char* tfile, char* ext, int16_t& start_val, int16_t& incrval, bool& fSaveBlock);

// The existing-backup question for the file named in backup: returns when the user
// accepts overwriting it or has typed another name into backup; abort ends the program.
void get_OK_for_backup(char* backup);
// A signed number of at most four digits typed at the cursor, or default_val when
// nothing usable was typed.
int16_t getnum_def(int16_t default_val);

// A file name typed at the cursor with the console's own editing, into name. False for
// an empty line, which leaves name as it was; the end of input ends the program.
bool read_name(char* name);
// Gives name the extension new_ext, shortening the name when the result would not fit.
void set_ext(char* name, const char* new_ext);
// The end of input during the menu ends the program with status 1 and says why.
[[noreturn]] void input_ended_at_name();
[[noreturn]] void input_ended_at_key();

// The run: backup copy, rewrite, report. Returns the exit status (0, or 2 to 12).
int renumber_run(const char* sfile, const char* tfile, int16_t start_val, int16_t incrval, bool fSaveBlock,
                 bool fGoRenum);
// The same, ending the program with that status.
[[noreturn]] void renumber_file(const char* sfile, const char* tfile, int16_t start_val, int16_t incrval,
                                bool fSaveBlock, bool fGoRenum);

// For tests: the rewrite opens this path instead of the source (nullptr: the source),
// so a failing disk can stand in for it.
void set_rewrite_path_for_test(const char* path);

}  // namespace kordix

// Start-up, command line and the run: never returns.
[[noreturn]] int kordix_main(int argc, char** argv);
