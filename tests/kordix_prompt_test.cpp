// kordix's two small dialogs: the numeric entry and the existing-backup question,
// on the screen model with scripted keys.
#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "pc/term/console.h"
#include "pc/term/video.h"
#include "renumber/kordix.h"
#include "screen/screen.h"
#include "tests/support/kordix_piece.h"
#include "tests/support/kordix_screen.h"
#include "tests/support/script_keys.h"
#include "tests/support/temp_files.h"

namespace {

// Plain characters are typed as bare values such as 'x', while these words carry a scan code
// beside the character, 13 for Enter and 27 for Esc.
constexpr uint16_t ENTER = key_word(key_scan::ENTER, 13);
constexpr uint16_t ESC = key_word(key_scan::ESC, 27);
// A cursor key has character 0, so code that took its scan code for a key of its own would see a
// letter here.
constexpr uint16_t UP = key_word(key_scan::UP, 0);    // its scan code reads as 'H'
constexpr uint16_t END = key_word(key_scan::END, 0);  // and this one's as 'O'

// Reads exactly n characters from the screen model, leaving attributes out and keeping trailing
// blanks, so a comparison also notices what stands after the expected text.
std::string cells(Runtime& rt, int row, int col, int n) {
    std::string text;
    for (int c = col; c < col + n; ++c) text += char(rt.video.get(row, c).ch);
    return text;
}


class KordixPrompt : public KordixScreen {
protected:
    void SetUp() override {
        KordixScreen::SetUp();
        // Keys that run out are the test's fault: fail it rather than end the binary.
        rt.keyboard.set_end_handler([] { throw std::runtime_error("no more keys"); });
    }
    // Queues the keys ahead of the call under test, which then takes them in this order.
    void type(const std::vector<uint16_t>& words) {
        for (uint16_t w : words) keys_.keys.type(w);
    }
};

struct NumberCase {
    const char* what;
    std::vector<uint16_t> keys;
    int16_t result;
    // At most six characters: the test pads it with 6 - size() blanks, and a longer text would
    // wrap that unsigned count.
    std::string shown;  // at the cursor's place afterwards
};

// GoogleTest finds this by argument-dependent lookup and names a case by its text instead of
// dumping the struct.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.what; }

class KordixNumber : public KordixPrompt, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(KordixNumber, EntryGivesItsNumberOrTheDefault) {
    const NumberCase& c = GetParam();
    type(c.keys);
    // The entry echoes from the cursor on, so the cursor goes where the cells are read back.
    pos_cursor(rt, 16, 49);
    EXPECT_EQ(kordix::read_number(rt, 10), c.result) << c.what;
    // Padding to six cells shows that a key which was not accepted left nothing behind: after 1 2
    // 3 4 5 they must hold "1234" and two blanks.
    EXPECT_EQ(cells(rt, 16, 49, 6), c.shown + std::string(6 - c.shown.size(), ' ')) << c.what;
    EXPECT_TRUE(keys_.keys.keys.empty()) << c.what << ": every key is used up";
}

// The default is 10 throughout. A fifth key ends a four-digit entry without Enter, and is
// swallowed, unless it is Esc, which gives the default. A leading minus does not count as one of
// the four digits, so -9999 can be typed; a minus after a digit ends the entry with the number so
// far. A cursor key gives 0 as the first key but the default after a digit.
INSTANTIATE_TEST_SUITE_P(
    Table, KordixNumber,
    ::testing::Values(NumberCase{"Enter alone", {ENTER}, 10, ""}, NumberCase{"Esc alone", {ESC}, 10, ""},
                      NumberCase{"a non-digit", {'x'}, 10, ""}, NumberCase{"5 Enter", {'5', ENTER}, 5, "5"},
                      NumberCase{"Esc after digits", {'1', '2', ESC}, 10, "12"},
                      NumberCase{"a fifth key", {'1', '2', '3', '4', '5'}, 1234, "1234"},
                      NumberCase{"Esc as the fifth key", {'1', '2', '3', '4', ESC}, 10, "1234"},
                      NumberCase{"- 5 Enter", {'-', '5', ENTER}, -5, "-5"},
                      NumberCase{"- Enter", {'-', ENTER}, 10, "-"}, NumberCase{"- -", {'-', '-'}, 10, "-"},
                      NumberCase{"5 -", {'5', '-'}, 5, "5"},
                      NumberCase{"- then four digits", {'-', '9', '9', '9', '9', ENTER}, -9999, "-9999"},
                      NumberCase{"a cursor key first", {UP}, 0, ""},
                      NumberCase{"5 then a cursor key", {'5', UP}, 10, "5"}));

// The question; an abort is its answer, the end of input ends the program.
struct ReplyCase {
    const char* what;
    std::vector<uint16_t> keys;
    kordix::BackupAnswer answer;  // the question returns it: nothing ends the program inside
    std::string backup;           // the name afterwards
    std::string row23;            // at the end, from column 17
};

void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.what; }

class KordixBackupQuestion : public KordixPrompt, public ::testing::WithParamInterface<ReplyCase> {};

const std::string OVERWRITE_QUESTION = "(O)verwrite, (N)ew filename, or (A)bort:  (O)";
const std::string ILLEGAL_REPLY = "... Illegal reply. Try again! ...";
const std::string BACKUP_EXISTS = "Backup file part.org already exists.";
constexpr kordix::BackupAnswer KEEP = kordix::BackupAnswer::Keep, ABORT = kordix::BackupAnswer::Abort,
                               INPUT_ENDED = kordix::BackupAnswer::InputEnded;

TEST_P(KordixBackupQuestion, ReplyDecides) {
    const ReplyCase& c = GetParam();
    write_file("part.org", "%\n%\n");
    write_file("new.bak", "%\n%\n");
    type(c.keys);
    // The question works on this buffer in place: an accepted new name replaces part.org, while an
    // abort or the end of input leaves it.
    std::strcpy(settings_.backup_name, "part.org");
    kordix::BackupAnswer answer = kordix::BackupAnswer::Keep;
    // The run records the screen at each key asked for, so keys[0] shows the question before its
    // first reply; the answer itself comes out through the captured variable.
    KordixPiece run = run_piece(rt, keys_.keys, [&] { answer = kordix::ask_overwrite_backup(rt, settings_.backup_name); });
    ASSERT_FALSE(run.keys.empty()) << c.what;
    const KordixShot& asked = run.keys[0];
    EXPECT_EQ(asked.row(23), placed({{17, BACKUP_EXISTS}})) << c.what;
    EXPECT_EQ(asked.row(24), placed({{17, OVERWRITE_QUESTION}})) << c.what;
    EXPECT_EQ(asked.cursor_row, 24);
    // The text has 45 characters and ends in "(O)", which puts the O at offset 43 and the cursor
    // at column 17 + 43 = 60.
    EXPECT_EQ(asked.cursor_col, 17 + int(OVERWRITE_QUESTION.size()) - 2) << "the cursor on the default O";

    // The same status is expected for an abort and for ended input, since both come back as
    // answers.
    EXPECT_EQ(run.status, -1) << c.what;
    EXPECT_EQ(answer, c.answer) << c.what;
    EXPECT_EQ(std::string(settings_.backup_name), c.backup) << c.what;
    EXPECT_EQ(run.end.row(23), placed({{17, c.row23}})) << c.what;
    // The question's row is cleared whatever the answer, while row 23 keeps the last message.
    EXPECT_EQ(run.end.row(24), "") << c.what;
}

// With END, a reply taken from the scan code would read as O and give Keep; the expected Abort
// shows that the whole key was refused and 'a' was the reply. An empty line at the name prompt is
// passed over and the next line is taken. After an illegal reply its message stays on row 23 even
// when the following O is accepted.
INSTANTIATE_TEST_SUITE_P(
    Table, KordixBackupQuestion,
    ::testing::Values(
        ReplyCase{"Enter", {ENTER}, KEEP, "part.org", BACKUP_EXISTS}, ReplyCase{"o", {'o'}, KEEP, "part.org", BACKUP_EXISTS},
        ReplyCase{"O", {'O'}, KEEP, "part.org", BACKUP_EXISTS},
        ReplyCase{"a", {'a'}, ABORT, "part.org", "KORDIX terminated by user."},
        ReplyCase{"A", {'A'}, ABORT, "part.org", "KORDIX terminated by user."},
        ReplyCase{"Esc is illegal", {ESC, 'O'}, KEEP, "part.org", ILLEGAL_REPLY},
        ReplyCase{"a cursor key is illegal, whole", {END, 'a'}, ABORT, "part.org", "KORDIX terminated by user."},
        ReplyCase{"n and a free name", {'n', 'x', '.', 'b', 'a', 'k', ENTER}, KEEP, "x.bak",
                  "Please type a new backup filename."},
        ReplyCase{"n, an empty line, a name", {'n', ENTER, 'x', ENTER}, KEEP, "x",
                  "Please type a new backup filename."},
        ReplyCase{"n, then input ends", {'n'}, INPUT_ENDED, "part.org",
                  "End of input while reading a file name.  KORDIX terminated."}));

TEST_F(KordixPrompt, BackupQuestionComesAgainForAnExistingNewName) {
    write_file("part.org", "%\n%\n");
    write_file("new.bak", "%\n%\n");
    type({'N'});
    keys_.keys.type_text("new.bak");
    type({ENTER, 'X', 'O'});
    std::strcpy(settings_.backup_name, "part.org");
    KordixPiece run = run_piece(rt, keys_.keys, [this] { kordix::ask_overwrite_backup(rt, settings_.backup_name); });
    // One shot for each key: N is 0, the seven letters of new.bak are 1 to 7, Enter is 8, X is 9
    // and O is 10. Each shot shows the screen before its key is handled, so the effect of Enter is
    // seen in shot 9 and that of X in shot 10.
    ASSERT_EQ(run.keys.size(), 11u);
    const KordixShot& typing = run.keys[1];  // the name goes where the menu shows the backup
    EXPECT_EQ(typing.row(23), placed({{17, "Please type a new backup filename."}}));
    EXPECT_EQ(typing.row(24), "");
    EXPECT_EQ(typing.cursor_row, 15);
    EXPECT_EQ(typing.cursor_col, 49);
    const KordixShot& again = run.keys[9];
    EXPECT_EQ(again.row(15), placed({{49, "new.bak"}}));
    EXPECT_EQ(again.row(23), placed({{17, "Backup file new.bak already exists."}}));
    EXPECT_EQ(again.row(24), placed({{17, OVERWRITE_QUESTION}}));
    const KordixShot& illegal = run.keys[10];
    EXPECT_EQ(illegal.row(23), placed({{17, ILLEGAL_REPLY}}));
    EXPECT_EQ(illegal.row(24), placed({{17, OVERWRITE_QUESTION}}));
    EXPECT_EQ(run.status, -1);
    // The final O accepts overwriting new.bak, so the name typed in stays although that file
    // exists.
    EXPECT_STREQ(settings_.backup_name, "new.bak");
}

}  // namespace
