// kordix's menu on the screen model with scripted keys, help, exit and abort ending
// it through the exit hook: the first drawing, the names it asks for, the same-name
// renaming, and the commands.
#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "pc/dos/file_name.h"
#include "pc/term/console.h"
#include "pc/term/video.h"
#include "renumber/kordix.h"
#include "tests/support/kordix_piece.h"
#include "tests/support/kordix_screen.h"
#include "tests/support/script_keys.h"
#include "tests/support/temp_files.h"

namespace {

constexpr uint16_t ENTER = key_word(key_scan::ENTER, 13);
constexpr uint16_t ESC = key_word(key_scan::ESC, 27);
constexpr uint16_t UP = key_word(key_scan::UP, 0);  // its second code is 'H'
constexpr uint16_t LEFT = key_word(key_scan::LEFT, 0), F1 = key_word(key_scan::F1, 0);
constexpr uint16_t BACKSPACE = key_word(key_scan::BACKSPACE, 8);

std::string item(const std::string& text, const std::string& value = "") {
    return placed({{17, text}, {49, value}});
}
std::string message(const std::string& text) { return placed({{17, text}}); }

// The keys are scripted first and the menu is then run on them: type, text and later queue keys in
// the order they will be read, and return the fixture so that calls chain.
class KordixMenu : public KordixScreen {
protected:
    // Sets names as a command line would have, which keeps the menu from asking for them at the
    // start. strcpy checks no length, so both must fit the buffers of settings_.
    void names(const char* source, const char* backup) {
        std::strcpy(settings_.source_name, source);
        std::strcpy(settings_.backup_name, backup);
    }
public:  // chained from the tests' own classes
    // Keys ready at once; text is typed key by key.
    KordixMenu& type(std::initializer_list<uint16_t> words) {
        for (uint16_t w : words) keys_.keys.type(w);
        return *this;
    }
    KordixMenu& text(const char* line) {
        keys_.keys.type_text(line);
        return *this;
    }
    // A key that comes later, after a hold has run out.
    KordixMenu& later(int64_t ms, uint16_t word) {
        keys_.keys.at(ms, word);
        return *this;
    }
protected:
    // Plays the queued keys. In the result, keys[i] is the screen as key i is about to be read, so
    // keys[0] comes before any input, and end is the last screen. Status -1 means that run_menu
    // came back for renumbering and end_unless_renumbering did not end the program; otherwise it
    // is the exit status.
    KordixPiece menu() {
        return run_piece(rt, keys_.keys, [this] { kordix::end_unless_renumbering(rt, kordix::run_menu(rt, settings_)); });
    }

};

TEST_F(KordixMenu, FirstDrawingAsksForBothNamesThenShowsTheList) {
    type({ENTER}).text("part.nc").type({ENTER, ENTER, 'R'});
    KordixPiece run = menu();
    // One Enter, the 7 characters of part.nc, two Enters and R make 11. So keys[8] ends the source
    // name, keys[9] accepts the backup name and keys[10] is the R.
    ASSERT_EQ(run.keys.size(), 11u);

    const KordixShot& source = run.keys[1];  // after an empty line: asked again
    EXPECT_EQ(source.row(2), placed({{33, "KORDIX"}}));
    EXPECT_EQ(source.row(3), placed({{31, "Version 1.03"}}));
    EXPECT_EQ(source.row(6), placed({{16, "RS-274D CNC/NC Script File Renumbering Utility"}}));
    EXPECT_EQ(source.row(10), "");
    EXPECT_EQ(source.row(12), placed({{18, "ITEM TO CHANGE:"}, {47, "DEFAULT:"}}));
    EXPECT_EQ(source.row(14), item("<F>ilename of source", "nosource."));
    EXPECT_EQ(source.row(15), "");
    EXPECT_EQ(source.row(23), message("Please type the new source (original) filename."));
    EXPECT_EQ(source.cursor_row, 14);
    EXPECT_EQ(source.cursor_col, 49);

    const KordixShot& backup = run.keys[9];  // the default backup offered
    EXPECT_EQ(backup.row(14), item("<F>ilename of source", "part.nc"));
    EXPECT_EQ(backup.row(15), item("<B>ackup filename", "part.org"));
    EXPECT_EQ(backup.row(16), "");
    EXPECT_EQ(backup.row(23), message("New name for (unrenumbered) original (<CR> accepts default)"));
    EXPECT_EQ(backup.cursor_row, 15);
    EXPECT_EQ(backup.cursor_col, 49);

    const KordixShot& list = run.keys[10];
    EXPECT_EQ(list.row(10), placed({{13, "Please type the first letter of the desired menu item:"}}));
    EXPECT_EQ(list.row(15), item("<B>ackup filename", "part.org"));
    EXPECT_EQ(list.row(16), item("<I>ncrement Value", "10"));
    EXPECT_EQ(list.at(17, 49, 5), "YES  ");
    EXPECT_EQ(list.row(18), item("<S>tarting Value", "10"));
    EXPECT_EQ(list.row(19), item("<H>elp or <?>"));
    EXPECT_EQ(list.at(20, 17, 27), "<E>xit or <Esc>ape to DOS  ");
    EXPECT_EQ(list.at(21, 17, 17), "<R>enumber file  ");
    EXPECT_EQ(list.row(23), message("Your Choice:  R"));
    EXPECT_EQ(list.cursor_row, 23);
    // 17 plus the 14 characters of the prompt and its blanks is 31, so the cursor stands on the
    // offered R, which Enter takes.
    EXPECT_EQ(list.cursor_col, 31);

    EXPECT_EQ(run.status, -1) << "R starts the run";
    EXPECT_STREQ(settings_.source_name, "part.nc");
    EXPECT_STREQ(settings_.backup_name, "part.org");
    EXPECT_EQ(run.end.row(23), "");
    EXPECT_EQ(run.end.cursor_row, 23);
    EXPECT_EQ(run.end.cursor_col, 17);
}

TEST_F(KordixMenu, BlockingOffIsFirstDrawnWithTwoBlanks) {
    names("part.nc", "part.org");
    settings_.keep_blocking = false;
    type({'M', 'r'});
    KordixPiece run = menu();
    ASSERT_EQ(run.keys.size(), 2u);
    EXPECT_EQ(run.keys[0].row(17), item("<M>aintain Blocking", "NO"));
    EXPECT_EQ(run.keys[1].row(17), item("<M>aintain Blocking", "YES"));
    EXPECT_EQ(run.status, -1) << "r starts the run";
    EXPECT_TRUE(settings_.keep_blocking);
}

TEST_F(KordixMenu, SameNamesAreAskedAboutThenRenamedTo000) {
    // Both files exist so that the overwrite question comes twice, for A.NC and, after the rename,
    // for A.000.
    write_file("A.NC", "%\n%\n");
    write_file("A.000", "%\n%\n");
    names("A.NC", "A.NC");  // as from the command line
    // O answers for A.NC, x arrives while the message about equal names is held and answers
    // nothing, o answers for A.000 and Enter takes the offered R. Moving x past the hold would
    // make it an answer to the second question.
    type({'O'}).later(1000, 'x').later(4000, 'o').later(5000, ENTER);
    KordixPiece run = menu();
    ASSERT_EQ(run.keys.size(), 4u);
    EXPECT_EQ(run.keys[0].row(23), message("Backup file A.NC already exists."));
    EXPECT_EQ(run.keys[0].row(24), message("(O)verwrite, (N)ew filename, or (A)bort:  (O)"));
    EXPECT_EQ(run.keys[1].row(23), message("The source and backup file names MUST be different!"));
    EXPECT_EQ(run.keys[1].row(24), "");
    EXPECT_EQ(run.keys[2].row(15), item("<B>ackup filename", "A.000"));
    EXPECT_EQ(run.keys[2].row(23), message("Backup file A.000 already exists."));
    EXPECT_EQ(run.keys[3].row(23), message("Your Choice:  R"));
    EXPECT_EQ(run.status, -1) << "Enter starts the run";
    EXPECT_STREQ(settings_.backup_name, "A.000");
}

TEST_F(KordixMenu, SameNameLoopGoesOnToTildes) {
    // Neither file exists, so no overwrite question comes. The first rename gives a.000, equal to
    // A.000 but for case, and the second a.~~~; the R at 9000 ms comes after both messages.
    names("A.000", "a.000");
    type({}).later(9000, 'R');
    KordixPiece run = menu();
    EXPECT_EQ(run.status, -1);
    EXPECT_STREQ(settings_.backup_name, "a.~~~");
    EXPECT_EQ(run.end.row(15), item("<B>ackup filename", "a.~~~"));
}

TEST_F(KordixMenu, FWithAnEmptyLineKeepsTheSourceAndResetsTheBackup) {
    names("part.nc", "old.bak");
    // The first Enter keeps part.nc, yet the default backup is derived again, so old.bak gives way
    // to part.org and the second Enter accepts that.
    type({'F', ENTER, ENTER, 'R'});
    KordixPiece run = menu();
    ASSERT_EQ(run.keys.size(), 4u);
    EXPECT_EQ(run.keys[1].row(23), message("Please type the new source (original) filename."));
    EXPECT_EQ(run.keys[1].cursor_row, 14);
    EXPECT_EQ(run.keys[2].row(15), item("<B>ackup filename", "part.org"));
    EXPECT_EQ(run.keys[2].row(23), message("New name for (unrenumbered) original (<CR> accepts default)"));
    EXPECT_EQ(run.keys[2].cursor_row, 15);
    EXPECT_STREQ(settings_.source_name, "part.nc");
    EXPECT_STREQ(settings_.backup_name, "part.org");
}

TEST_F(KordixMenu, FTypedNameGetsNoDot) {
    names("part.nc", "part.org");
    // On the command line PART would get a dot at its end; a name typed in the menu stays as it
    // is, and the default backup is still PART.org.
    type({'f'}).text("PART").type({ENTER, ENTER, 'R'});
    KordixPiece run = menu();
    EXPECT_STREQ(settings_.source_name, "PART");
    EXPECT_STREQ(settings_.backup_name, "PART.org");
    EXPECT_EQ(run.end.row(14), item("<F>ilename of source", "PART"));
}

TEST_F(KordixMenu, TypedNamesKeepTheirBlanksButTheTrailingOnes) {
    names("part.nc", "part.org");
    // Only the blanks at the end go, the one inside stays. The job.2024 part keeps its dot, since
    // only the last extension is replaced.
    type({'F'}).text("my job.2024.nc  ").type({ENTER}).text("   ").type({ENTER, 'R'});
    KordixPiece run = menu();
    EXPECT_STREQ(settings_.source_name, "my job.2024.nc");
    EXPECT_STREQ(settings_.backup_name, "my job.2024.org");  // blanks only: the default stays
}

TEST_F(KordixMenu, BWithTheSourceNameInAnotherCaseBecomes000) {
    write_file("part.nc", "%\n%\n");
    names("part.nc", "part.org");
    // The 7 characters typed after B put the Enter at keys[8], so keys[9] is the x during the held
    // message and keys[10] the R after it. The new extension goes on the name as typed, giving
    // PART.000.
    type({'B'}).text("PART.NC").type({ENTER}).later(1000, 'x').later(4000, 'R');
    KordixPiece run = menu();
    ASSERT_EQ(run.keys.size(), 11u);
    EXPECT_EQ(run.keys[9].row(23), message("The source & backup file names MUST be different!"));
    EXPECT_EQ(run.keys[9].row(15), item("<B>ackup filename", "PART.NC"));
    EXPECT_EQ(run.status, -1);
    EXPECT_STREQ(settings_.backup_name, "PART.000");
}

TEST_F(KordixMenu, BackupThatIsTheSourceUnderAnotherSpellingBecomes000) {
    write_file("part.nc", "%\n%\n");
    ASSERT_EQ(symlink("part.nc", "link.nc"), 0);
    // ./part.nc is the same path spelled differently and link.nc leads to the same file, so
    // comparing the texts would miss both. Each pass sets the names anew because the one before
    // renamed the backup.
    for (const char* backup : {"./part.nc", "link.nc"}) {
        names("part.nc", backup);
        keys_.keys.start = keys_.time.clock.now;  // the script's times count from here
        type({'O'}).later(4000, 'R');  // overwrite asked first, then the rename
        KordixPiece run = menu();
        EXPECT_EQ(run.status, -1) << backup;
        EXPECT_FALSE(file_names_same(settings_.backup_name, "part.nc")) << backup << " stayed " << settings_.backup_name;
    }
}

// Names are typed as DOS line input takes them: Esc clears what was typed, cursor and
// function keys are no part of the name, Backspace takes back one. The field shows only
// what is typed: nothing of the name it offered stays behind it.
TEST_F(KordixMenu, NameEntryEditsAsDosLineInput) {
    names("part.nc", "part.org");
    // By index: F is 0, junk 1 to 4, Esc 5, pa 6 and 7, the three ignored keys 8 to 10, rx 11 and
    // 12, Backspace 13. Hence keys[6] shows the cleared field and keys[14] shows par.
    type({'F'}).text("junk").type({ESC}).text("pa").type({UP, F1, LEFT}).text("rx").type({BACKSPACE});
    text("t.nc").type({ENTER, ENTER, 'R'});
    KordixPiece run = menu();
    ASSERT_EQ(run.keys.size(), 21u);
    const KordixShot& cleared = run.keys[6];  // the key after Esc
    EXPECT_EQ(cleared.row(14), item("<F>ilename of source"));
    EXPECT_EQ(cleared.cursor_col, 49);
    const KordixShot& typed = run.keys[14];  // after the Backspace
    EXPECT_EQ(typed.row(14), item("<F>ilename of source", "par"));
    EXPECT_EQ(run.status, -1);
    EXPECT_STREQ(settings_.source_name, "part.nc");
    EXPECT_STREQ(settings_.backup_name, "part.org");
}

// A name longer than the buffer is never cut to name another file: it is refused on
// the second message line and asked again at the same place.
TEST_F(KordixMenu, TypedNameTooLongIsRefusedAndAskedAgain) {
    names("part.nc", "part.org");
    // F, 130 letters and Enter are keys 0 to 131, so keys[132], the s of short.nc, sees the
    // refusal. Its 8 characters and Enter run to 140, and keys[141] accepts the backup name.
    type({'F'}).text(std::string(130, 'x').c_str()).type({ENTER});
    text("short.nc").type({ENTER, ENTER, 'R'});
    KordixPiece run = menu();
    ASSERT_EQ(run.keys.size(), 143u);
    const KordixShot& refused = run.keys[132];
    EXPECT_EQ(refused.row(23), message("Please type the new source (original) filename."));
    EXPECT_EQ(refused.row(24), message("Name longer than 127 characters.  Please type a shorter one."));
    EXPECT_EQ(refused.row(14), item("<F>ilename of source"));
    // On 80 columns the field from column 49 has room for 31 characters, so a long name runs on
    // below; this row and the next must show their items again afterwards.
    EXPECT_EQ(refused.row(15), item("<B>ackup filename", "part.org")) << "the echo's wrap gave back the row below";
    EXPECT_EQ(refused.row(16), item("<I>ncrement Value", "10"));
    EXPECT_EQ(refused.cursor_row, 14);
    EXPECT_EQ(refused.cursor_col, 49);
    EXPECT_EQ(run.keys[141].row(24), "") << "the refusal goes once a name is taken";
    EXPECT_EQ(run.status, -1);
    EXPECT_STREQ(settings_.source_name, "short.nc");
    EXPECT_STREQ(settings_.backup_name, "short.org");
}

struct NumberCase {
    const char* what;
    uint16_t command;
    const char* typed;  // then Enter, unless it ends in Esc
    int16_t incr, start;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.what; }

// KordixMenu already brings gtest's Test as a base, so the parameter comes through
// WithParamInterface; TestWithParam would add a second Test.
class KordixMenuNumbers : public KordixMenu, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(KordixMenuNumbers, ValueIsClampedAndShown) {
    const NumberCase& c = GetParam();
    names("part.nc", "part.org");
    // Enter is typed after each text, Esc included: in that row the 3 is dropped and the increment
    // stays 10.
    type({c.command}).text(c.typed).type({ENTER, 'R'});
    KordixPiece run = menu();
    ASSERT_GE(run.keys.size(), 2u);
    bool incr = c.command == 'I' || c.command == 'i';
    const KordixShot& entry = run.keys[1];
    EXPECT_EQ(entry.row(23), message(incr ? "The min & max values are 1 & 50 (<CR>:  No change)"
                                          : "The min & max values are 0 & 2000 (<CR>:  No change)"));
    EXPECT_EQ(entry.cursor_row, incr ? 16 : 18);
    EXPECT_EQ(entry.cursor_col, 49);
    EXPECT_EQ(settings_.increment, c.incr) << c.what;
    EXPECT_EQ(settings_.start_value, c.start) << c.what;
    EXPECT_EQ(run.end.row(incr ? 16 : 18), item(incr ? "<I>ncrement Value" : "<S>tarting Value",
                                                std::to_string(incr ? c.incr : c.start)))
        << c.what;
}

// Out of range values go to the nearer limit: -5 gives 1, 75 gives 50, 2500 gives 2000. An empty
// line is no change and not a 0, which would give 1 for the increment; for the start 0 is a value
// of its own.
INSTANTIATE_TEST_SUITE_P(Table, KordixMenuNumbers,
                         ::testing::Values(NumberCase{"I -5", 'I', "-5", 1, 10}, NumberCase{"I 0", 'I', "0", 1, 10},
                                           NumberCase{"I 75", 'I', "75", 50, 10},
                                           NumberCase{"I Enter", 'i', "", 10, 10},
                                           NumberCase{"I 3 then Esc", 'I', "3\x1b", 10, 10},
                                           NumberCase{"S 2500", 'S', "2500", 10, 2000},
                                           NumberCase{"S 0", 's', "0", 10, 0}));

struct EndCase {
    const char* what;
    std::vector<uint16_t> keys;
    int status;
    int row;  // where the last text stands
    std::string text;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.what; }

class KordixMenuEnds : public KordixMenu, public ::testing::WithParamInterface<EndCase> {};

TEST_P(KordixMenuEnds, CommandEndsTheProgram) {
    const EndCase& c = GetParam();
    write_file("part.nc", "%\nN5\n%\n");
    names("part.nc", "part.org");
    // type takes an initializer list, which a vector cannot turn into, so the words are queued one
    // by one.
    for (uint16_t w : c.keys) keys_.keys.type(w);
    KordixPiece run = menu();
    EXPECT_EQ(run.status, c.status) << c.what;
    EXPECT_EQ(run.end.row(c.row), c.text) << c.what;
    EXPECT_EQ(run.end.row(2), placed({{33, "KORDIX"}})) << c.what;
    EXPECT_EQ(read_file("part.nc"), "%\nN5\n%\n") << c.what;
    EXPECT_NE(access("part.org", F_OK), 0) << c.what << ": no backup written";
}

const std::string USAGE_LINE = "  USAGE: KORDIX [source.ext] [backup.ext] [/Ival] [/M(+/-)] [/Sval] [/R] [?]";

// The word for UP has H as its second code. Were that left unread, the menu would take it as the
// help command and row 23 would lack the text about the user. The M row changes a setting, then
// meets the end of the script, so it ends with 1 while help and exit end with 0.
INSTANTIATE_TEST_SUITE_P(
    Table, KordixMenuEnds,
    ::testing::Values(EndCase{"H", {'H'}, 0, 9, USAGE_LINE}, EndCase{"?", {'?'}, 0, 9, USAGE_LINE},
                      EndCase{"h: the list is gone", {'h'}, 0, 13, placed({{16, "/Ival:"}, {24, "Set Increment value"}})},
                      EndCase{"E", {'E'}, 0, 23, message("KORDIX terminated by user.")},
                      EndCase{"Esc", {ESC}, 0, 23, message("KORDIX terminated by user.")},
                      EndCase{"a cursor key does nothing, both codes read", {UP, 'e'}, 0, 23,
                              message("KORDIX terminated by user.")},
                      EndCase{"input ends at the prompt", {'M'}, 1, 23,
                              message("End of input while waiting for a key.  KORDIX terminated.")}));

TEST_F(KordixMenu, InputEndingAtTheFirstSourcePromptEndsTheProgram) {
    // The empty line makes the menu ask for the source again, and that second read finds the
    // script used up.
    type({ENTER});
    KordixPiece run = menu();
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.end.row(23), message("End of input while reading a file name.  KORDIX terminated."));
    EXPECT_EQ(run.end.cursor_row, 24);
    EXPECT_EQ(run.end.cursor_col, 0);
}

}  // namespace
