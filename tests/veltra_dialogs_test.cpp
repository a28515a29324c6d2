// veltra's file-name dialogs on the screen model: the warning window and its replies,
// the entry fields, the name rules, the checks of source and target, and the
// illegal-switch warning.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "tests/support/veltra_screen.h"

using namespace veltra;

namespace {

// The three texts are padded to exactly 56 characters, because the tests compare 56 columns at
// once. In both prompts the default letter stands at offset 53, so a window interior that starts
// at screen column 10 puts it in column 63.
const std::string SOURCE_PROMPT = "         (N)ew Source filename or (A)bort program:  (N) ";
const std::string TARGET_PROMPT = "          (O)verwrite, (N)ew filename, or (A)bort:  (O) ";
const std::string ILLEGAL = "               Illegal reply.  Please try again.        ";
// The fill of an entry field with nothing in it. The field has 24 positions, so a name of 8
// characters is followed by 16 of these.
const std::string SHADE(24, '\xB0');

// The warning window's interior (r, c) on the screen.
std::string warn_text(const VideoScreen& s, int row, int col, int n) { return screen_text(s, 20 + row, 10 + col, n); }

using VeltraDialogs = VeltraScreen;

// ---- ask_file_reply: replies ----

constexpr FileQuestion MISSING = FileQuestion::MissingSource, EXISTING = FileQuestion::ExistingTarget;
constexpr FileReply ABORT = FileReply::Abort, NEW = FileReply::NewName, OVERWRITE = FileReply::Overwrite;

struct ReplyCase {
    FileQuestion question;
    // All keys but the last must be illegal for the question. The last one gives the reply, and
    // the test wants none left over.
    KeyScript keys;
    FileReply reply;
};

// GoogleTest finds this overload by argument-dependent lookup and prints it for a failed case, in
// place of the raw bytes of the struct.
void PrintTo(const ReplyCase& c, std::ostream* os) {
    *os << (c.question == MISSING ? "missing source" : "existing target") << " -> " << int(c.reply);
}

class VeltraReplies : public VeltraScreen, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(VeltraReplies, EachKeyGivesItsReplyAndTheScreenComesBack) {
    const ReplyCase& c = GetParam();
    type_script(keys.keys, c.keys);
    // Counted before the call, because the dialog takes the keys off the queue and would leave a
    // size of 0.
    size_t count = keys.keys.keys.size();
    // A copy, not a reference: it has to keep the cells as they were before the warning window
    // covered them.
    VideoScreen before = rt.video.screen();
    EXPECT_EQ(ask_file_reply(rt, "part.nc", c.question), c.reply);
    EXPECT_TRUE(keys.keys.keys.empty());
    EXPECT_EQ(rt.video.bell_count(), count);  // one bell before each key
    // The main window is on top again, so the warning window was closed and not just painted over.
    EXPECT_EQ(wn_top(rt.windows), rt.veltra.main_window);
    // Character and attribute are both compared. ASSERT leaves the test at the first wrong cell,
    // which avoids one message for every cell that differs.
    for (int r = 0; r < VIDEO_ROWS; ++r)
        for (int col = 0; col < VIDEO_COLS; ++col) ASSERT_EQ(rt.video.get(r, col), before.cells[r][col]) << r << "," << col;
}

// Enter takes the letter shown in the prompt, so it means a new name for a missing source but an
// overwrite for an existing target. O is illegal for a missing source: the row of six keys there
// is refused five times, rings six bells and ends at N.
INSTANTIATE_TEST_SUITE_P(Table, VeltraReplies,
                         ::testing::Values(ReplyCase{MISSING, {'A'}, ABORT}, ReplyCase{MISSING, {'a'}, ABORT},
                                           ReplyCase{MISSING, {K_ESC}, ABORT}, ReplyCase{MISSING, {'N'}, NEW},
                                           ReplyCase{MISSING, {'n'}, NEW}, ReplyCase{MISSING, {K_ENTER}, NEW},
                                           ReplyCase{MISSING, {'O', 'o', K_F1, K_UP, 'x', 'N'}, NEW},
                                           ReplyCase{EXISTING, {'O'}, OVERWRITE}, ReplyCase{EXISTING, {'o'}, OVERWRITE},
                                           ReplyCase{EXISTING, {K_ENTER}, OVERWRITE}, ReplyCase{EXISTING, {'n'}, NEW},
                                           ReplyCase{EXISTING, {K_ESC}, ABORT},
                                           ReplyCase{EXISTING, {K_F1, ' ', 'a'}, ABORT}));

TEST_F(VeltraDialogs, WarningWindowShowsNameAndPromptThenTheIllegalReplyLine) {
    // One shot is kept for each key read. Here shots[0] is the first prompt, shots[1] the screen
    // after x was refused and shots[2] the screen after F1 was refused.
    snap_at_each_key();
    type_script(keys.keys, {'x', K_F1, 'N'});
    EXPECT_EQ(ask_file_reply(rt, "part.nc", MISSING), NEW);
    ASSERT_EQ(shots.size(), 3u);

    const VideoScreen& first = shots[0];
    // 14 blanks, 35 characters of text and 11 blanks make up the 60 columns of the interior, so
    // leftovers to the right of the text would show up too.
    EXPECT_EQ(warn_text(first, 0, 0, 60), std::string("              Source file part.nc does not exist.").append(11, ' '));
    EXPECT_EQ(warn_text(first, 1, 0, 56), SOURCE_PROMPT);
    EXPECT_EQ(warn_text(first, 2, 0, 60), std::string(60, ' '));
    EXPECT_EQ(first.cursor_row, 21);
    EXPECT_EQ(first.cursor_col, 63);  // on the N of "(N)"
    // The title is set into the top border, row 19. The corners at (19,9) and (23,70) leave an
    // interior of rows 20 to 22 and columns 10 to 69. The title's attribute 0xF4 is the window's
    // 0x74 with the top bit set.
    EXPECT_EQ(screen_text(first, 19, 36, 9), " WARNING ");
    EXPECT_EQ(first.cells[19][36].attr, 0xF4);
    EXPECT_EQ(first.cells[19][9].ch, 0xC9);
    EXPECT_EQ(first.cells[19][9].attr, 0x74);
    EXPECT_EQ(first.cells[23][70].ch, 0xBC);
    EXPECT_EQ(first.cells[21][40].attr, 0x74);

    // After a refusal the message takes row 1 and the prompt moves down to row 2, and the cursor
    // goes with it from screen row 21 to 22. The second refusal must leave the same picture as the
    // first, not push the prompt down again.
    for (int i : {1, 2}) {
        EXPECT_EQ(warn_text(shots[i], 1, 0, 56), ILLEGAL) << i;
        EXPECT_EQ(warn_text(shots[i], 2, 0, 56), SOURCE_PROMPT) << i;
        EXPECT_EQ(shots[i].cursor_row, 22) << i;
        EXPECT_EQ(shots[i].cursor_col, 63) << i;
    }
}

TEST_F(VeltraDialogs, TargetWarningShortensALongNameInItsMiddle) {
    snap_at_each_key();
    type_script(keys.keys, {'o'});
    // Beside the name the line needs 14 blanks, 12 characters before it and 16 after it, which
    // leaves 18 of the 60 columns. The name has 24, so it is shown as its first 7, three dots and
    // its last 8.
    EXPECT_EQ(ask_file_reply(rt, "abcdefghijklmnopqrst.274", EXISTING), OVERWRITE);
    ASSERT_EQ(shots.size(), 1u);
    // The words stay whole; the name gives up its middle.
    EXPECT_EQ(warn_text(shots[0], 0, 0, 60), "              Target file abcdefg...qrst.274 already exists.");
    EXPECT_EQ(shots[0].cells[20][70].ch, 0xBA);  // the frame is untouched
    EXPECT_EQ(warn_text(shots[0], 1, 0, 56), TARGET_PROMPT);
}

// ---- when the warning window can't be opened ----

TEST_F(VeltraDialogs, NoWarningWindowEndsTheRunInsteadOfAsking) {
    // Makes the opening of the warning window fail. It is set again before the second call below,
    // which must meet the same failure.
    keys.test.fail_opens = 1;
    EXPECT_EQ(ask_file_reply(rt, "part.nc", MISSING), FileReply::NoWindow);
    EXPECT_EQ(rt.video.bell_count(), 0u);

    std::strcpy(settings.source_name, "gone.nc");
    keys.test.fail_opens = 1;
    // run gives the exit status when the code under test ends the program, and -1 when it returns.
    // The missing window must end the run with 1, as no question can be put to the user.
    EXPECT_EQ(run(check_source), 1);
    EXPECT_EQ(wn_top(rt.windows), nullptr);  // the screen was given back
}

TEST_F(VeltraDialogs, NoWarningWindowForAnExistingTargetEndsTheRun) {
    // The file has to exist, or check_target_exists would have nothing to warn about and would
    // return without opening a window.
    touch("out.274");
    std::strcpy(settings.target_name, "out.274");
    keys.test.fail_opens = 1;
    EXPECT_EQ(run(check_target_exists), 1);
    EXPECT_EQ(wn_top(rt.windows), nullptr);
}

// ---- the entry fields ----

TEST_F(VeltraDialogs, SourceEntryIsRepeatedUntilTheNameStartsWithoutABlank) {
    snap_at_each_key();
    // Three entries are refused before the last is taken: an empty one, one with a leading blank
    // and one of blanks only. In the accepted name the blank inside stays, while the two at its
    // end are dropped.
    type_script(keys.keys, {K_ENTER, " x", K_ENTER, "   ", K_ENTER, "my part.nc  ", K_ENTER});
    ask_source(rt, settings);
    EXPECT_EQ(std::string(settings.source_name), "my part.nc");  // blanks kept but the field's padding
    // Each shot must show the prompt, those after a refused entry included, so asking again may
    // not wipe or change the line.
    for (const VideoScreen& s : shots)
        EXPECT_EQ(main_text(s, 20, 9, 60), "   Please type a new CNC script file name for processing.   ");
    // The cursor is in screen coordinates, while main_text counts from inside the main window's
    // frame. Each is one apart, so field row 7, column 45 is screen row 8, column 46.
    EXPECT_EQ(shots[0].cursor_row, 8);
    EXPECT_EQ(shots[0].cursor_col, 46);
    EXPECT_EQ(main_text(shots[0], 7, 45, 24), SHADE);
    EXPECT_EQ(main_text(rt.video.screen(), 20, 9, 60), std::string(60, ' '));
}

TEST_F(VeltraDialogs, TargetEntryOffersTheCurrentNameUnderItsThreeLines) {
    snap_at_each_key();
    std::strcpy(settings.target_name, "part.274");
    type_script(keys.keys, {K_ENTER});
    ask_target(rt, settings);
    EXPECT_EQ(std::string(settings.target_name), "part.274");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(main_text(shots[0], 19, 9, 60), "Please type the name of the transmittable (274 format) file.");
    EXPECT_EQ(main_text(shots[0], 20, 9, 60), "     Strike the \"Enter\" or \"<CR>\" key to accept default.    ");
    EXPECT_EQ(main_text(shots[0], 21, 9, 60), "     Use \"COM1\" to directly transmit the formatted file     ");
    EXPECT_EQ(main_text(shots[0], 8, 45, 24), "part.274" + std::string(16, '\xB0'));
    // The three lines of help belong to the entry only and must be blank again once the name is
    // accepted.
    for (int row = 19; row <= 21; ++row) EXPECT_EQ(main_text(rt.video.screen(), row, 9, 60), std::string(60, ' '));
}

TEST_F(VeltraDialogs, LongNameStandsWhenAcceptedAndIsReplacedWhenTypedOver) {
    // 37 characters against a field of 24. The screen can show only a mark and the last 23, but
    // the buffer must keep all 37, or accepting a name unread would change the file it points to.
    const std::string long_name = "/tmp/abcdefghijklmnopqrstuvwxyz/p.274";
    std::strcpy(settings.target_name, long_name.c_str());
    type_script(keys.keys, {K_ENTER});
    ask_target(rt, settings);
    EXPECT_EQ(std::string(settings.target_name), long_name);  // not cut to the field's 24 positions
    // Shown by its end, cut at the left with a mark.
    EXPECT_EQ(main_text(rt.video.screen(), 8, 45, 24), "\xAE" + long_name.substr(long_name.size() - 23));

    type_script(keys.keys, {'X', K_ENTER});  // typing over the offered name replaces it
    ask_target(rt, settings);
    EXPECT_EQ(std::string(settings.target_name), "X");

    std::strcpy(settings.target_name, long_name.c_str());
    type_script(keys.keys, {0x4700, 'X', K_ENTER});  // Home, then an edit in place: the whole name kept
    ask_target(rt, settings);
    // X takes the place of the leading slash and nothing moves, so the name still has 37
    // characters, those outside the field included.
    EXPECT_EQ(std::string(settings.target_name), "X" + long_name.substr(1));
}

// ---- the name rules ----

struct NameCase {
    const char* source;  // as typed or given
    const char* target;
    const char* source_after;
    const char* target_after;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.source << " / " << c.target; }

class VeltraNames : public VeltraScreen, public ::testing::WithParamInterface<NameCase> {};

// Runs show_source and then check_target, as a pair, and looks at both buffers and both field rows
// afterwards. PART and part, for example, end as PART. and part.000.
TEST_P(VeltraNames, NamesAreDottedShownAndKeptApart) {
    const NameCase& c = GetParam();
    settings.go_at_once = true;  // the short batch notice, when the names are equal
    std::strcpy(settings.source_name, c.source);
    std::strcpy(settings.target_name, c.target);
    show_source(rt, settings);
    check_target(rt, settings);
    EXPECT_EQ(std::string(settings.source_name), c.source_after);
    EXPECT_EQ(std::string(settings.target_name), c.target_after);
    std::string src = c.source_after, tgt = c.target_after;
    // The expected names must not be longer than 24 characters: substr throws std::out_of_range
    // when its start lies past the end of SHADE.
    EXPECT_EQ(main_text(rt.video.screen(), 7, 45, 24), src + SHADE.substr(src.size()));
    EXPECT_EQ(main_text(rt.video.screen(), 8, 45, 24), tgt + SHADE.substr(tgt.size()));
}

// A name without an extension gets a dot at its end. Dots in a directory do not count, so
// job.2024/x becomes job.2024/x. with one. COM1 in upper or lower case stays bare. Names that
// differ only in case are equal, and the target then takes the extension 000, or ~~~ if it already
// had 000.
INSTANTIATE_TEST_SUITE_P(
    Table, VeltraNames,
    ::testing::Values(NameCase{"PART", "OUT", "PART.", "OUT."}, NameCase{"MY PART.NC", "A B", "MY PART.NC", "A B."},
                      NameCase{"part.nc  ", "out  ", "part.nc  ", "out  ."},
                      NameCase{"..\\PART", "com1", "..\\PART.", "com1"},
                      NameCase{"job.2024/x", "job.2024/x.nc", "job.2024/x.", "job.2024/x.nc"}, NameCase{"PART.NC", "COM1", "PART.NC", "COM1"},
                      NameCase{"PART.NC", "Com1", "PART.NC", "Com1"}, NameCase{"PART.NC", "COM1.", "PART.NC", "COM1."},
                      NameCase{"PART.NC", "COM1.TXT", "PART.NC", "COM1.TXT"},
                      NameCase{"PART.NC", "part.nc", "PART.NC", "part.000"},
                      NameCase{"X.000", "x.000", "X.000", "x.~~~"}, NameCase{"PART", "part", "PART.", "part.000"}));

TEST_F(VeltraDialogs, EqualNamesWarnLongerWithTwoBellsWhenInteractive) {
    snap_at_each_key();
    std::strcpy(settings.source_name, "part.nc");
    std::strcpy(settings.target_name, "PART.NC");
    type_script(keys.keys, {K_ENTER, K_ENTER});  // each cuts one hold
    check_target(rt, settings);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(warn_text(shots[0], 1, 5, 51), "The Source and Target file names MUST be different!");
    // The second line is still blank at the first shot: it appears only when the first hold is
    // over.
    EXPECT_EQ(warn_text(shots[0], 2, 0, 60), std::string(60, ' '));
    // bells holds the bell count at the time of each shot. One bell goes with each of the two
    // messages, so the count is 1 and then 2.
    EXPECT_EQ(bells[0], 1u);
    EXPECT_EQ(warn_text(shots[1], 2, 18, 25), "Renaming the Target file.");
    EXPECT_EQ(bells[1], 2u);
    // The new extension goes on the target's own spelling, PART, and not on the source's.
    EXPECT_EQ(std::string(settings.target_name), "PART.000");
    EXPECT_EQ(wn_top(rt.windows), rt.veltra.main_window);
}

TEST_F(VeltraDialogs, EqualNamesNoticeHoldsOnTheClock) {
    struct Hold {
        int go;
        // The lower bound is excluded and the upper one included. The interactive notice has two
        // holds and gets 2000 ms of room, the batch notice 1000 ms.
        int64_t min_ms, max_ms;
        unsigned bells;
    };
    for (Hold h : {Hold{0, 6000, 8000, 2}, Hold{1, 2000, 3000, 1}}) {
        SCOPED_TRACE(h.go);
        // Sets the bell count back to zero. Without it the two bells of the interactive pass would
        // still be counted in the batch pass, which expects one.
        rt.video.reset();
        settings.go_at_once = h.go;
        std::strcpy(settings.source_name, "part.nc");
        // Needed in both passes, because the first one has renamed the target to part.000 and the
        // names would no longer be equal.
        std::strcpy(settings.target_name, "part.nc");
        int64_t start = keys.time.clock.now;
        check_target(rt, settings);
        int64_t held = keys.time.clock.now - start;
        EXPECT_GT(held, h.min_ms);
        EXPECT_LE(held, h.max_ms);
        EXPECT_EQ(rt.video.bell_count(), h.bells);
        EXPECT_EQ(std::string(settings.target_name), "part.000");
    }
}

// The notice is only information, so a failed window costs the message, its bell and its hold but
// not the rename. Skipping the rename too would leave source and target as the same file.
TEST_F(VeltraDialogs, NoWindowForTheNoticeStillRenames) {
    std::strcpy(settings.source_name, "part.nc");
    std::strcpy(settings.target_name, "part.nc");
    keys.test.fail_opens = 1;
    int64_t start = keys.time.clock.now;
    check_target(rt, settings);
    EXPECT_EQ(std::string(settings.target_name), "part.000");
    EXPECT_EQ(keys.time.clock.now, start);
    EXPECT_EQ(rt.video.bell_count(), 0u);
}

// ---- the checks of source and target ----

struct CheckCase {
    const char* what;
    bool target;  // check_target_exists, else check_source
    const char* name;
    KeyScript keys;
    int status;  // -1: returned
    // Empty where the run ends, since the name is compared only when the check returned.
    const char* name_after;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.what; }

class VeltraChecks : public VeltraScreen, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(VeltraChecks, RepliesLeadToANewNameAnOverwriteOrTheEnd) {
    const CheckCase& c = GetParam();
    // The same three files exist for all the cases. The names gone.nc, lost.nc and new.274 in the
    // table must stay without a file.
    touch("part.nc");
    touch("out.274");
    touch("two.274");
    snap_at_each_key();
    std::strcpy(c.target ? settings.target_name : settings.source_name, c.name);
    type_script(keys.keys, c.keys);
    EXPECT_EQ(run(c.target ? check_target_exists : check_source), c.status);
    // An empty queue shows that no question was left out; one question too many would run out of
    // keys and end with status 1.
    EXPECT_TRUE(keys.keys.keys.empty());
    if (c.status < 0) {
        EXPECT_EQ(std::string(c.target ? settings.target_name : settings.source_name), c.name_after);
        EXPECT_EQ(wn_top(rt.windows), rt.veltra.main_window);
    } else {
        EXPECT_EQ(wn_top(rt.windows), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, VeltraChecks,
    ::testing::Values(
        CheckCase{"source there", false, "part.nc", {}, -1, "part.nc"},
        CheckCase{"source N", false, "gone.nc", {'N', "part.nc", K_ENTER}, -1, "part.nc"},
        CheckCase{"source Enter", false, "gone.nc", {K_ENTER, "part.nc", K_ENTER}, -1, "part.nc"},
        CheckCase{"source N twice", false, "gone.nc", {'n', "lost.nc", K_ENTER, 'N', "part.nc", K_ENTER}, -1, "part.nc"},
        CheckCase{"source O illegal then A", false, "gone.nc", {'O', 'A'}, 1, ""},
        CheckCase{"source Esc", false, "gone.nc", {K_ESC}, 1, ""},
        CheckCase{"target new", true, "new.274", {}, -1, "new.274"},
        CheckCase{"target O", true, "out.274", {'O'}, -1, "out.274"},
        CheckCase{"target Enter", true, "out.274", {K_ENTER}, -1, "out.274"},
        CheckCase{"target N to another existing one, then N", true, "out.274",
                  {'N', "two.274", K_ENTER, 'N', "new.274", K_ENTER}, -1, "new.274"},
        CheckCase{"target N then O", true, "out.274", {'N', "two.274", K_ENTER, 'o'}, -1, "two.274"},
        CheckCase{"target A", true, "out.274", {'a'}, 1, ""},
        CheckCase{"target Esc", true, "out.274", {K_ESC}, 1, ""}));

TEST_F(VeltraDialogs, TheTargetWarningComesBackForTheNewName) {
    touch("out.274");
    touch("two.274");
    snap_at_each_key();
    std::strcpy(settings.target_name, "out.274");
    type_script(keys.keys, {'N', "two.274", K_ENTER, 'O'});
    EXPECT_EQ(check_target_exists(rt, settings), MenuEnd::Go);
    // N, the seven characters of two.274, Enter and O make ten keys. The last shot, at O,
    // therefore shows the second warning with the new name.
    ASSERT_EQ(shots.size(), 10u);
    EXPECT_EQ(warn_text(shots[0], 0, 0, 49), "              Target file out.274 already exists.");
    EXPECT_EQ(warn_text(shots[9], 0, 0, 49), "              Target file two.274 already exists.");
    EXPECT_EQ(main_text(shots[9], 8, 45, 24), "two.274" + SHADE.substr(7));
}

// Piped keys that run out end every dialog with status 1; none asks forever.
TEST_F(VeltraDialogs, EveryDialogEndsWhenTheKeysRunOut) {
    touch("out.274");
    struct Stretch {
        const char* what;
        std::function<void()> run;
    };
    // check_source and check_target_exists report the end through their MenuEnd, and
    // end_unless_going has to act on it. The two entry fields are called without it, so they must
    // end the run themselves.
    auto ended = [this](MenuEnd (*question)(Runtime&, Settings&)) {
        // question is captured by value, because the inner lambda outlives the outer one's
        // parameter.
        return [this, question] { end_unless_going(rt, question(rt, settings)); };
    };
    for (const Stretch& s : {Stretch{"source entry", [this] { ask_source(rt, settings); }},
                             Stretch{"missing source", ended(check_source)},
                             Stretch{"existing target", ended(check_target_exists)},
                             Stretch{"target entry", [this] { ask_target(rt, settings); }}}) {
        SCOPED_TRACE(s.what);
        rt.video.reset();
        // The pass before ended the run and closed every window, so the window list is set up
        // afresh and the main window opened again before the next dialog.
        wn_init(rt.windows);
        rt.veltra.main_window = wn_open(rt.windows, 800, 0, 0, 78, 23, 0x17, 0x1F);
        std::strcpy(settings.source_name, "gone.nc");
        std::strcpy(settings.target_name, "out.274");
        EXPECT_EQ(run(s.run), 1);
        EXPECT_EQ(wn_top(rt.windows), nullptr);
    }
}

// ---- the illegal-switch warning ----

TEST_F(VeltraDialogs, IllegalSwitchWarningShowsTheLetterForFiveSeconds) {
    VideoScreen before = rt.video.screen();
    int64_t start = keys.time.clock.now;
    EXPECT_TRUE(warn_illegal_switch(rt, 'Q'));
    int64_t held = keys.time.clock.now - start;
    // No key is queued, so nothing cuts the hold short and it runs its full time.
    EXPECT_GT(held, 5000);
    EXPECT_LE(held, 6000);
    EXPECT_EQ(rt.video.bell_count(), 1u);
    for (int r = 0; r < VIDEO_ROWS; ++r)
        for (int c = 0; c < VIDEO_COLS; ++c) ASSERT_EQ(rt.video.get(r, c), before.cells[r][c]) << r << "," << c;
}

TEST_F(VeltraDialogs, IllegalSwitchWarningLayoutAndItsCut) {
    snap_at_each_key();
    type_script(keys.keys, {K_ENTER});
    EXPECT_TRUE(warn_illegal_switch(rt, 'Q'));
    ASSERT_EQ(shots.size(), 1u);
    const VideoScreen& s = shots[0];
    // This window is one column narrower than the file warnings: its left border is in column 10,
    // which leaves 59 columns from 11 to 69.
    EXPECT_EQ(screen_text(s, 21, 11, 59), "      \"Q\" is an illegal command line switch parameter.     ");
    EXPECT_EQ(screen_text(s, 20, 11, 59), std::string(59, ' '));
    EXPECT_EQ(screen_text(s, 19, 36, 9), " WARNING ");
    EXPECT_EQ(s.cells[19][36].attr, 0xF4);
    EXPECT_EQ(s.cells[19][10].ch, 0xC9);
    EXPECT_EQ(s.cells[23][70].ch, 0xBC);
    EXPECT_EQ(s.cells[21][11].attr, 0x74);
    EXPECT_EQ(s.cursor_row, 21);
    // Six blanks and 48 characters of text start at column 11, so the cursor stands right behind
    // the full stop: 11 + 54 = 65.
    EXPECT_EQ(s.cursor_col, 65);
}

TEST_F(VeltraDialogs, IllegalSwitchWarningForTheEmptyLetterAndWithoutAWindow) {
    snap_at_each_key();
    type_script(keys.keys, {K_ESC});
    EXPECT_TRUE(warn_illegal_switch(rt, '\0'));
    ASSERT_EQ(shots.size(), 1u);
    // A letter of zero ends the text right after the opening quote. Six blanks, the quote and 52
    // blanks fill the 59 columns, and the call still returns true.
    EXPECT_EQ(screen_text(shots[0], 21, 11, 59), "      \"" + std::string(52, ' '));

    unsigned bells_before = rt.video.bell_count();
    int64_t start = keys.time.clock.now;
    keys.test.fail_opens = 1;
    // False tells the caller that nothing was shown. Neither a bell nor any time may be spent on a
    // warning nobody can see.
    EXPECT_FALSE(warn_illegal_switch(rt, 'Q'));
    EXPECT_EQ(rt.video.bell_count(), bells_before);
    EXPECT_EQ(keys.time.clock.now, start);
}

}  // namespace
