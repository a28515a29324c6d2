// kordix's command line: switches, names, the batch backup name, and the ways the
// start-up ends the program.
#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "pc/term/console.h"
#include "renumber/kordix.h"
#include "tests/support/fd_capture.h"
#include "tests/support/test_runtime.h"
#include "tests/support/kordix_child.h"
#include "tests/support/script_keys.h"

namespace {


// The parse's pointers into the arguments (an unknown option) stay valid as long
// as args does, as they do for a real command line.
kordix::ParsedArgs parse_kept(Runtime& rt, std::vector<std::string>& args) {
    // The program name goes in first because a command line keeps it at index 0, so the caller's
    // first argument lands at index 1. This changes the caller's vector and may move its strings,
    // so the pointers can only be collected after it.
    args.insert(args.begin(), "kordix");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    // A real argv ends in a null that argc does not count: for /I and 20, argc is 3 and argv has 4
    // entries. argv itself is gone after the return; only pointers into the strings of args stay
    // good.
    argv.push_back(nullptr);
    return kordix::parse_args(rt, int(args.size()), argv.data());
}

// Parses a copy that is destroyed on return, so unknown_option of the result must not be read when
// it is set. A test that needs it calls parse_kept with a vector that outlives the result.
kordix::ParsedArgs parse(Runtime& rt, std::vector<std::string> args) { return parse_kept(rt, args); }

struct ArgsCase {
    std::vector<std::string> args;
    CommandLineEnd end;
    std::string source, backup;
    // Both are the values after limiting, not as typed: the increment is held to 1 to 50 and the
    // start to 0 to 2000, so /I99 expects 50 and /S-5 expects 0.
    int incr, start;
    bool blocking, go;
    std::string warning;  // what standard error shows for an illegal switch
};

// Names the case by its command line, cut short, so test names stay readable.
void PrintTo(const ArgsCase& c, std::ostream* os) {
    std::string line;
    // Each argument is cut to 20 characters, not the whole line, so a name of 127 still leaves the
    // other arguments visible. The blank goes in only once line holds something.
    for (const auto& a : c.args) line += (line.empty() ? "" : " ") + a.substr(0, 20);
    *os << line;
}

const std::string NO_SOURCE = "nosource.", NO_BACKUP = "nobackup.";
// 123 and 4 make 127 characters, the longest name accepted. One more letter gives NameTooLong, and
// so do 127 characters without an extension, since the dot added to them makes 128.
const std::string NAME_127 = std::string(123, 'x') + ".abc";

class KordixArgs : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(KordixArgs, SettingsFollowTheArguments) {
    const ArgsCase& c = GetParam();
    ScriptKeysScope keys;  // an illegal switch holds its warning on the fake clock
    Runtime& rt = keys.rt;
    FdCapture out(1), err(2);
    kordix::ParsedArgs parsed = parse(rt, c.args);
    const kordix::Settings& settings = parsed.settings;
    EXPECT_EQ(parsed.end, c.end);
    EXPECT_EQ(settings.source_name, c.source);
    EXPECT_EQ(settings.backup_name, c.backup);
    EXPECT_EQ(settings.increment, c.incr);
    EXPECT_EQ(settings.start_value, c.start);
    EXPECT_EQ(settings.keep_blocking, c.blocking);
    EXPECT_EQ(settings.renumber_now, c.go);
    if (c.warning.empty()) {
        EXPECT_EQ(out.text() + err.text(), "");
    } else {
        EXPECT_EQ(out.text(), "");  // its bell is dropped: standard output is a file here
        EXPECT_EQ(err.text(), "Warning:  " + c.warning + " is an illegal command line switch parameter.\n");
        EXPECT_GE(keys.time.clock.now - keys.keys.start, 2000);
    }
}

// A value must be joined to its switch: with /I and 20 apart, /I has no number and is raised to 1,
// while 20 becomes the source. Large values are limited before they can wrap: 99999 cut to 16 bits
// would be -31073 and give 1, but 50 is expected. In these rows a leading slash means a switch
// unless another slash follows, so /Incoming/part.org is a name although it starts like /I, and /x
// is an illegal switch. /M+ after /M- leaves blocking off.
INSTANTIATE_TEST_SUITE_P(
    Table, KordixArgs,
    ::testing::Values(
        ArgsCase{{}, CommandLineEnd::Done, NO_SOURCE, NO_BACKUP, 10, 10, true, false, ""},
        ArgsCase{{"/I", "20"}, CommandLineEnd::Done, "20.", NO_BACKUP, 1, 10, true, false, ""},
        ArgsCase{{"/i0"}, CommandLineEnd::Done, NO_SOURCE, NO_BACKUP, 1, 10, true, false, ""},
        ArgsCase{{"/I99"}, CommandLineEnd::Done, NO_SOURCE, NO_BACKUP, 50, 10, true, false, ""},
        ArgsCase{{"-I25"}, CommandLineEnd::Done, NO_SOURCE, NO_BACKUP, 25, 10, true, false, ""},
        ArgsCase{{"/S-5"}, CommandLineEnd::Done, NO_SOURCE, NO_BACKUP, 10, 0, true, false, ""},
        ArgsCase{{"/S2500"}, CommandLineEnd::Done, NO_SOURCE, NO_BACKUP, 10, 2000, true, false, ""},
        ArgsCase{{"/s 700"}, CommandLineEnd::Done, NO_SOURCE, NO_BACKUP, 10, 700, true, false, ""},
        ArgsCase{{"/Iabc"}, CommandLineEnd::Done, NO_SOURCE, NO_BACKUP, 1, 10, true, false, ""},
        ArgsCase{{"/S"}, CommandLineEnd::Done, NO_SOURCE, NO_BACKUP, 10, 0, true, false, ""},
        ArgsCase{{"/I99999"}, CommandLineEnd::Done, NO_SOURCE, NO_BACKUP, 50, 10, true, false, ""},
        ArgsCase{{"/I-99999"}, CommandLineEnd::Done, NO_SOURCE, NO_BACKUP, 1, 10, true, false, ""},
        ArgsCase{{"/S70000"}, CommandLineEnd::Done, NO_SOURCE, NO_BACKUP, 10, 2000, true, false, ""},
        ArgsCase{{"/M-", "/M+"}, CommandLineEnd::Done, NO_SOURCE, NO_BACKUP, 10, 10, false, false, ""},
        ArgsCase{{"/m"}, CommandLineEnd::Done, NO_SOURCE, NO_BACKUP, 10, 10, true, false, ""},
        ArgsCase{{"PART", "/R"}, CommandLineEnd::Done, "PART.", NO_BACKUP, 10, 10, true, true, ""},
        ArgsCase{{"PART.ORG", "/r"}, CommandLineEnd::Done, "PART.ORG", NO_BACKUP, 10, 10, true, true, ""},
        ArgsCase{{"A.000", "A.000", "/R"}, CommandLineEnd::Done, "A.000", "A.000", 10, 10, true, true, ""},
        ArgsCase{{"/R"}, CommandLineEnd::Done, NO_SOURCE, NO_BACKUP, 10, 10, true, true, ""},
        ArgsCase{{"A", "B", "C"}, CommandLineEnd::TooManyNames, "A.", "B.", 10, 10, true, false, ""},
        ArgsCase{{"/x", "A.NC"}, CommandLineEnd::Done, "A.NC", NO_BACKUP, 10, 10, true, false, "/x"},
        ArgsCase{{"/Quiet"}, CommandLineEnd::Done, NO_SOURCE, NO_BACKUP, 10, 10, true, false, "/Quiet"},
        ArgsCase{{"/tmp/part.nc"}, CommandLineEnd::Done, "/tmp/part.nc", NO_BACKUP, 10, 10, true, false, ""},
        ArgsCase{{"/no-such-dir/part.nc"}, CommandLineEnd::Done, "/no-such-dir/part.nc", NO_BACKUP, 10, 10, true, false, ""},
        ArgsCase{{"part.nc", "/M-", "/Incoming/part.org", "/R"}, CommandLineEnd::Done, "part.nc", "/Incoming/part.org", 10, 10,
                 false, true, ""},
        ArgsCase{{"/S100", "/no/x", "/I5"}, CommandLineEnd::Done, "/no/x.", NO_BACKUP, 5, 100, true, false, ""},
        ArgsCase{{"my part.nc", " b "}, CommandLineEnd::Done, "my part.nc", " b .", 10, 10, true, false, ""},
        ArgsCase{{"job.2024/x"}, CommandLineEnd::Done, "job.2024/x.", NO_BACKUP, 10, 10, true, false, ""},
        ArgsCase{{"/R", "?", "PART"}, CommandLineEnd::Help, NO_SOURCE, NO_BACKUP, 10, 10, true, true, ""},
        ArgsCase{{"-?"}, CommandLineEnd::Help, NO_SOURCE, NO_BACKUP, 10, 10, true, false, ""},
        ArgsCase{{"--help"}, CommandLineEnd::Help, NO_SOURCE, NO_BACKUP, 10, 10, true, false, ""},
        ArgsCase{{"-h"}, CommandLineEnd::Help, NO_SOURCE, NO_BACKUP, 10, 10, true, false, ""},
        ArgsCase{{"/h"}, CommandLineEnd::Done, NO_SOURCE, NO_BACKUP, 10, 10, true, false, "/h"},
        ArgsCase{{NAME_127}, CommandLineEnd::Done, NAME_127, NO_BACKUP, 10, 10, true, false, ""},
        ArgsCase{{NAME_127 + "d"}, CommandLineEnd::NameTooLong, NO_SOURCE, NO_BACKUP, 10, 10, true, false, ""},
        ArgsCase{{std::string(127, 'x')}, CommandLineEnd::NameTooLong, NO_SOURCE, NO_BACKUP, 10, 10, true, false, ""}));

// Arguments beginning with "--" are kordix's options exactly as spelled, or refused
// before anything else is looked at.
TEST(KordixArgs, UnknownOptionsAreRefusedFirst) {
    struct Case {
        std::vector<std::string> args;
        const char* unknown;  // null: none
    };
    // The match is exact, case included: --Targets and --targets=mill are refused. With several
    // unknown ones the first is reported, so --targets=mill wins over --chek. One dash does not
    // make an option here, so -x leaves the pointer null.
    const Case cases[] = {
        {{"--targets", "--targets=lathe", "--check", "--help", "--version", "a.nc"}, nullptr},
        {{"a.nc", "--target=lathe"}, "--target=lathe"},
        {{"--Targets", "a.nc"}, "--Targets"},
        {{"--targets=yes"}, "--targets=yes"},
        {{"/Q", "--targets=mill", "--chek"}, "--targets=mill"},
        {{"--", "--frob"}, nullptr},  // after "--" come names
        {{"-x", "--"}, nullptr},
    };
    for (const Case& c : cases) {
        ScriptKeysScope keys;
        Runtime& rt = keys.rt;
        FdCapture out(1), err(2);
        // parse_kept needs a vector it may change, and unknown_option points into it, so this copy
        // has to live until the check below.
        std::vector<std::string> args = c.args;
        kordix::ParsedArgs parsed = parse_kept(rt, args);
        EXPECT_STREQ(parsed.unknown_option, c.unknown) << c.args[0];
        // Refused before the scan: no warning held, no name taken.
        if (c.unknown) {
            // /Q stands before --targets=mill in one row and would have left a warning had the
            // scan begun; a.nc, likewise, would have become the source.
            EXPECT_EQ(err.text(), "") << c.args[0];
            EXPECT_EQ(parsed.settings.source_name, NO_SOURCE) << c.args[0];
        }
    }
}

// --check takes every name as a program to check, before it or after it.
TEST(KordixArgs, CheckTakesEveryName) {
    TestRuntime test;
    Runtime& rt = test.rt;
    // Without --check the third name would give TooManyNames. /S100 after the names shows that
    // switches are still read.
    kordix::ParsedArgs parsed = parse(rt, {"a.nc", "B", "--check", "c.nc", "/S100"});
    EXPECT_EQ(parsed.end, CommandLineEnd::Done);
    EXPECT_TRUE(parsed.settings.check_only);
    EXPECT_EQ(parsed.settings.check_names, (std::vector<std::string>{"a.nc", "B.", "c.nc"}));
    EXPECT_EQ(parsed.settings.start_value, 100);
}

// One command line and the backup name that batch_backup_name must settle on. With fits false the
// name and messages are not compared, so such a row leaves them empty.
struct BatchNameCase {
    std::vector<std::string> args;
    bool fits;
    std::string backup;
    std::string messages;  // standard error while the name is settled
};

void PrintTo(const BatchNameCase& c, std::ostream* os) { PrintTo(ArgsCase{c.args, {}, {}, {}, 0, 0, false, false, {}}, os); }

class KordixBatchName : public ::testing::TestWithParam<BatchNameCase> {};

const std::string MUST_DIFFER = "The source and backup file names MUST be different! \n";

TEST_P(KordixBatchName, BackupNameIsDerivedAndKeptApart) {
    const BatchNameCase& c = GetParam();
    ScriptKeysScope keys;
    Runtime& rt = keys.rt;
    kordix::ParsedArgs parsed = parse(rt, c.args);
    ASSERT_EQ(parsed.end, CommandLineEnd::Done);
    // Captured only after the parse, so the texts compared are those of batch_backup_name alone.
    FdCapture out(1), err(2);
    // The name is settled in place: batch_backup_name changes backup_name in parsed.settings and
    // returns false when the name would be too long.
    EXPECT_EQ(kordix::batch_backup_name(rt, parsed.settings), c.fits);
    if (!c.fits) return;
    EXPECT_EQ(parsed.settings.backup_name, c.backup);
    EXPECT_EQ(err.text(), c.messages);
    EXPECT_EQ(out.text(), "");  // the bells of the renames are dropped in a file
}

// Only what follows the last dot is replaced: bracket.rev1.nc gives bracket.rev1.org. Case is
// ignored in the comparison, so PART.ORG clashes with PART.org and the backup moves to PART.000.
// With A.000 and a.000 the first rename gives a.000 again, still equal, so a second one goes to
// a.~~~. The 125 characters pass the parse as 126 with their dot, but org makes 129, over the
// limit of 127.
INSTANTIATE_TEST_SUITE_P(
    Table, KordixBatchName,
    ::testing::Values(
        BatchNameCase{{"PART", "/R"}, true, "PART.org", ""},
        BatchNameCase{{"PART."}, true, "PART.org", ""},
        BatchNameCase{{"MY PART.NC"}, true, "MY PART.org", ""},
        BatchNameCase{{"./a.nc"}, true, "./a.org", ""},
        BatchNameCase{{"job.2024/x.nc"}, true, "job.2024/x.org", ""},
        BatchNameCase{{"bracket.rev1.nc"}, true, "bracket.rev1.org", ""},
        BatchNameCase{{"..\\PART.NC"}, true, "..\\PART.org", ""},
        BatchNameCase{{"part.nc", "OTHER"}, true, "OTHER.", ""},
        BatchNameCase{{"PART.ORG", "/R"}, true, "PART.000", MUST_DIFFER + "Renaming the backup file to PART.000\n"},
        BatchNameCase{{"A.000", "a.000", "/R"}, true, "a.~~~",
                      MUST_DIFFER + "Renaming the backup file to a.000\n" + MUST_DIFFER +
                          "Renaming the backup file to a.~~~\n"},
        BatchNameCase{{std::string(125, 'x')}, false, "", ""}));

// The same file under another name is an equal name too.
TEST(KordixBatchNameLink, LinkToTheSourceIsRenamed) {
    ScriptKeysScope keys;
    Runtime& rt = keys.rt;
    TempDir dir;
    write_file(dir.file("part.nc"), "%\n%\n");
    // The target is relative, so it is looked up from the link's own directory and finds part.nc
    // there whatever the working directory is.
    ASSERT_EQ(symlink("part.nc", dir.file("alias.nc").c_str()), 0);
    kordix::ParsedArgs parsed = parse(rt, {dir.file("part.nc"), dir.file("alias.nc")});
    ASSERT_EQ(parsed.end, CommandLineEnd::Done);
    FdCapture out(1), err(2);
    EXPECT_TRUE(kordix::batch_backup_name(rt, parsed.settings));
    // The rename keeps the path and stem of the backup, alias, and changes the extension; no file
    // alias.000 exists, so it cannot be the source again.
    EXPECT_EQ(parsed.settings.backup_name, dir.file("alias.000"));
}

// Whole start-ups that end the program: status and what each stream received.
TEST(KordixStartup, EndsWithItsStatus) {
    TempDir dir;
    KordixChild help = run_kordix(dir.path(), {"?"});
    EXPECT_EQ(help.status, 1);
    // Standard output is not the screen: the banner and the help as lines of text.
    EXPECT_EQ(help.out.rfind("KORDIX\nVersion 1.03\n", 0), 0u);
    EXPECT_NE(help.out.find("RS-274D CNC/NC Script File Renumbering Utility\n"
                            "USAGE: KORDIX [source.ext] [backup.ext] [/Ival] [/M(+/-)] [/Sval] [/R] [?]\n"),
              std::string::npos);
    EXPECT_EQ(help.err, "");
    EXPECT_NE(help.out.find("\t              \t  val = an integer value between 0 and 2000\n"), std::string::npos);

    KordixChild too_many = run_kordix(dir.path(), {"a", "b", "c"});
    EXPECT_EQ(too_many.status, 1);
    EXPECT_EQ(too_many.err, "Too many filenames... Program terminated\n");
    EXPECT_EQ(too_many.out, help.out);

    EXPECT_EQ(run_kordix(dir.path(), {"--help"}).out, help.out);

    KordixChild version = run_kordix(dir.path(), {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "KORDIX Version 1.03\n");

    // An option kordix doesn't know, wherever it stands: nothing read or written.
    KordixChild unknown = run_kordix(dir.path(), {"part.nc", "/Q", "--target=lathe", "/R"});
    EXPECT_EQ(unknown.status, 14);
    EXPECT_EQ(unknown.out, "");
    // Takes the first line with its line end. If there is none, find gives npos, adding 1 wraps to
    // 0, and the empty text fails the comparison.
    EXPECT_EQ(unknown.err.substr(0, unknown.err.find('\n') + 1),
              "kordix: unknown option '--target=lathe' (did you mean '--targets=lathe'?)\n");
    EXPECT_NE(unknown.err.find("\nUSAGE: KORDIX [source.ext] [backup.ext]"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.file("part.org")));

    KordixChild long_name = run_kordix(dir.path(), {std::string(200, 'x'), "/R"});
    EXPECT_EQ(long_name.status, 1);
    EXPECT_NE(long_name.err.find("longer than 127 characters"), std::string::npos);

    // No source: the menu runs, and asks for one; with no input left it ends.
    KordixChild menu = run_kordix(dir.path(), {"/R"});
    EXPECT_EQ(menu.status, 1);
    EXPECT_NE(menu.err.find("End of input while reading a file name.  KORDIX terminated.\n"), std::string::npos);
}

}  // namespace
