// veltra's menu screen on the screen model: its rows and columns, the value texts, the
// default target name, and the key loop.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "tests/support/veltra_screen.h"

using namespace veltra;

namespace {

// NO is filled up to the three columns of YES, so that a switch turned off leaves no S behind.
const std::string YES = "YES", NO = "NO\xB0";
const std::string PROMPT_G = "   Please type the first letter of the desired action:  G   ";
const std::string PROMPT_C = "        Toggles either ON or OFF.   ON if target = COM1     ";
const std::string PROMPT_P1 = "An \"S\" will toggle the source; a \"T\" will toggle the target.";
// 58 characters, two fewer than the other prompts, so its test compares only 58 columns.
const std::string PROMPT_P2 = "           Please type an \"S\" to toggle the source.       ";

// The name may have at most 24 characters. A longer one would wrap the unsigned subtraction, and
// the string constructor would throw.
std::string shaded(const std::string& name) { return name + std::string(24 - name.size(), '\xB0'); }

class VeltraMenu : public VeltraScreen {
protected:
    // The base class must set up first. After that part.nc is made, so that the source used by
    // most of these tests exists.
    void SetUp() override {
        VeltraScreen::SetUp();
        touch("part.nc");
    }
    std::string at(int row, int col, int n) const { return main_text(rt.video.screen(), row, col, n); }
};

TEST_F(VeltraMenu, BatchScreenRowsAndColumns) {
    // A batch run draws the menu and returns at once, which the count of zero key waits at the end
    // confirms.
    settings.go_at_once = true;
    std::strcpy(settings.source_name, "part.nc");
    menu_screen(rt, settings);  // no key is read
    EXPECT_EQ(at(5, 19, 16), "MENU ACTION ITEM");
    EXPECT_EQ(at(5, 51, 13), "DEFAULT VALUE");
    EXPECT_EQ(at(7, 11, 58), "<S>ource (CNC script) file name:  " + shaded("part.nc"));
    // The test sets no target name, so the one in this row was derived from the source: part.nc
    // gives part.274.
    EXPECT_EQ(at(8, 11, 58), "<T>arget (274 format) file name:  " + shaded("part.274"));
    // 38 columns are a label of 34, a value of 3 in column 45 and one blank behind it.
    EXPECT_EQ(at(9, 11, 38), "<C>opy target file to COM1  . . . " + NO + " ");
    EXPECT_EQ(at(10, 11, 38), "<P>rint <S>ource file to LPT1 . . " + NO + " ");
    EXPECT_EQ(at(11, 11, 38), "<P>rint <T>arget file to LPT1 . . " + NO + " ");
    EXPECT_EQ(at(13, 11, 36), "<E>xit or <ESC>ape to abort program ");
    EXPECT_EQ(at(14, 11, 31), "<H>elp or <?> (aborts program) ");
    EXPECT_EQ(at(16, 11, 42), "<G>o process source file (Default option) ");
    // The prompt box is 62 columns wide, from 8 to 69, so its inside starts at column 9 and has
    // the 60 columns that the prompts fill.
    EXPECT_EQ(at(18, 8, 62), "\xC9" + std::string(60, '\xCD') + "\xBB");
    for (int row = 19; row <= 21; ++row) EXPECT_EQ(at(row, 8, 62), "\xBA" + std::string(60, ' ') + "\xBA");
    EXPECT_EQ(at(22, 8, 62), "\xC8" + std::string(60, '\xCD') + "\xBC");
    // get takes screen coordinates, one more than at() in both directions. (6,20) is the M of the
    // heading and (19,9) the upper left corner of the box.
    EXPECT_EQ(rt.video.get(6, 20).attr, 0x17);
    EXPECT_EQ(rt.video.get(19, 9).attr, 0x17);
    EXPECT_EQ(keys.keys.waits, 0);
}

struct ValueCase {
    const char* target;
    int xmit, print_source, print_target;
    std::string row9, row10, row11;
    // Differs from xmit only for a COM1 target, where drawing the menu turns the switch on.
    int xmit_after;
};

void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.target << " x" << c.xmit << " ps" << c.print_source << " pt" << c.print_target;
}

class VeltraMenuValues : public VeltraMenu, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(VeltraMenuValues, ValuesFollowTheSettings) {
    const ValueCase& c = GetParam();
    settings.go_at_once = true;
    std::strcpy(settings.source_name, "part.nc");
    std::strcpy(settings.target_name, c.target);
    settings.transmit = c.xmit;
    settings.print_source = c.print_source;
    settings.print_target = c.print_target;
    menu_screen(rt, settings);
    EXPECT_EQ(at(9, 45, 3), c.row9);
    EXPECT_EQ(at(10, 45, 3), c.row10);
    EXPECT_EQ(at(11, 45, 3), c.row11);
    EXPECT_EQ(settings.transmit, c.xmit_after);
    EXPECT_EQ(settings.print_target, c.print_target);  // drawing never changes it
}

// With COM1 as target the copy row shows YES even if the switch came in as 0, and the target print
// row shows NO even if its switch is 1. That switch itself keeps its value.
INSTANTIATE_TEST_SUITE_P(Table, VeltraMenuValues,
                         ::testing::Values(ValueCase{"out.274", 0, 0, 0, NO, NO, NO, 0},
                                           ValueCase{"out.274", 1, 1, 1, YES, YES, YES, 1},
                                           ValueCase{"COM1", 0, 0, 1, YES, NO, NO, 1},
                                           ValueCase{"com1", 0, 1, 0, YES, YES, NO, 1}));

struct DefaultCase {
    const char* source;  // as the command line leaves it; the file exists
    const char* target;
};

void PrintTo(const DefaultCase& c, std::ostream* os) { *os << c.source; }

class VeltraMenuDefault : public VeltraMenu, public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(VeltraMenuDefault, DefaultTargetTakesTheExtension274) {
    touch(GetParam().source);
    settings.go_at_once = true;
    std::strcpy(settings.source_name, GetParam().source);
    menu_screen(rt, settings);
    EXPECT_EQ(std::string(settings.target_name), GetParam().target);
    EXPECT_EQ(at(8, 45, 24), shaded(GetParam().target));
}

// Only what follows the last dot is replaced, so bracket.rev1.nc keeps its rev1. X.274 would get
// its own name as target and takes 000 instead.
INSTANTIATE_TEST_SUITE_P(Table, VeltraMenuDefault,
                         ::testing::Values(DefaultCase{"PART.", "PART.274"}, DefaultCase{"PART.NC", "PART.274"},
                                           DefaultCase{"..\\PART.NC", "..\\PART.274"}, DefaultCase{"X.274", "X.000"},
                                           DefaultCase{"bracket.rev1.nc", "bracket.rev1.274"}));

TEST_F(VeltraMenu, InteractiveRunOffersTheDefaultTargetThenPrompts) {
    snap_at_each_key();
    std::strcpy(settings.source_name, "part.nc");
    // Enter accepts the offered target name, and only then does the menu read its own key, G.
    type_script(keys.keys, {K_ENTER, 'G'});
    menu_screen(rt, settings);
    ASSERT_EQ(shots.size(), 2u);

    // While the field is open the labels start with two blanks. The brackets of <S>ource appear
    // with the menu itself, and both forms are 34 columns wide, so the names do not move.
    const VideoScreen& entry = shots[0];  // the target field, before the labels change
    EXPECT_EQ(main_text(entry, 7, 11, 34), "  Source (CNC script) file name:  ");
    EXPECT_EQ(main_text(entry, 8, 11, 58), "  Target (274 format) file name:  " + shaded("part.274"));
    EXPECT_EQ(main_text(entry, 19, 9, 60), "Please type the name of the transmittable (274 format) file.");
    EXPECT_EQ(entry.cursor_row, 9);
    EXPECT_EQ(entry.cursor_col, 46);

    const VideoScreen& menu = shots[1];
    EXPECT_EQ(main_text(menu, 7, 11, 34), "<S>ource (CNC script) file name:  ");
    EXPECT_EQ(main_text(menu, 19, 9, 60), std::string(60, ' '));
    EXPECT_EQ(main_text(menu, 20, 9, 60), PROMPT_G);
    EXPECT_EQ(main_text(menu, 21, 9, 60), std::string(60, ' '));
    EXPECT_EQ(menu.cursor_row, 21);
    // The G is at offset 56 of the prompt. The text starts in column 9 and the frame adds one: 9 +
    // 56 + 1 = 66.
    EXPECT_EQ(menu.cursor_col, 66);  // on the G of the prompt
    EXPECT_EQ(std::string(settings.target_name), "part.274");
}

// ---- the key loop ----

struct LoopCase {
    const char* what;
    const char* target;
    int print_target;
    KeyScript keys;
    int status;  // -1: the menu returned to start the run
    // The defaults let the cases that end the program leave these out, since their settings are
    // not compared.
    int xmit = 0, print_source = 0, print_target_after = 0;  // when the run starts
};

void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.what; }

class VeltraMenuKeys : public VeltraMenu, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(VeltraMenuKeys, KeysChangeTheSettingsAndEndTheLoop) {
    const LoopCase& c = GetParam();
    std::strcpy(settings.source_name, "part.nc");
    std::strcpy(settings.target_name, c.target);
    settings.print_target = c.print_target;
    type_script(keys.keys, c.keys);
    EXPECT_EQ(run(menu_screen), c.status);
    EXPECT_TRUE(keys.keys.keys.empty());
    // A program that ended has closed its windows, so there are no menu rows left to read.
    if (c.status >= 0) {
        EXPECT_EQ(wn_top(rt.windows), nullptr);
        return;
    }
    EXPECT_EQ(settings.transmit, c.xmit);
    EXPECT_EQ(settings.print_source, c.print_source);
    EXPECT_EQ(settings.print_target, c.print_target_after);
    EXPECT_EQ(at(9, 45, 3), c.xmit ? YES : NO);
    EXPECT_EQ(at(10, 45, 3), c.print_source ? YES : NO);
    // The switch alone does not decide this row: with COM1 as target it shows NO even while
    // print_target is 1.
    EXPECT_EQ(at(11, 45, 3), c.print_target_after && !is_com1(settings.target_name) ? YES : NO);
}

// The key after C cuts its hold and does nothing else, so Esc there does not leave the menu. With
// COM1 as target C has no hold, and G follows directly. A print_target of 1 survives G on its own
// but is 0 once x was pressed first. Going from COM1 to a file leaves the copy switch on. Leaving
// by E, Esc, H or ? gives status 0, and running out of keys gives 1.
INSTANTIATE_TEST_SUITE_P(
    Table, VeltraMenuKeys,
    ::testing::Values(
        LoopCase{"G", "out.274", 0, {'G'}, -1, 0, 0, 0}, LoopCase{"g", "out.274", 0, {'g'}, -1, 0, 0, 0},
        LoopCase{"Enter", "out.274", 0, {K_ENTER}, -1, 0, 0, 0},
        LoopCase{"no keys", "out.274", 0, {K_F1, K_UP, 0x00FF, 'x', 'G'}, -1, 0, 0, 0},
        LoopCase{"C", "out.274", 0, {'c', K_ENTER, 'G'}, -1, 1, 0, 0},
        LoopCase{"C twice", "out.274", 0, {'C', K_ENTER, 'C', K_ESC, 'G'}, -1, 0, 0, 0},
        LoopCase{"P S", "out.274", 0, {'P', 'S', 'G'}, -1, 0, 1, 0},
        LoopCase{"p s p t", "out.274", 0, {'p', 's', 'P', 't', 'G'}, -1, 0, 1, 1},
        LoopCase{"P T twice", "out.274", 0, {'P', 'T', 'P', 'T', 'G'}, -1, 0, 0, 0},
        LoopCase{"P other", "out.274", 0, {'P', 'x', 'P', K_F1, 'G'}, -1, 0, 0, 0},
        LoopCase{"COM1 G", "COM1", 1, {'G'}, -1, 1, 0, 1},
        LoopCase{"COM1 any key", "COM1", 1, {'x', 'G'}, -1, 1, 0, 0},
        LoopCase{"COM1 C keeps it on, no hold", "com1", 0, {'C', 'G'}, -1, 1, 0, 0},
        LoopCase{"COM1 P T", "COM1", 0, {'P', 'T', 'G'}, -1, 1, 0, 0},
        LoopCase{"COM1 P S", "COM1", 0, {'P', 's', 'G'}, -1, 1, 1, 0},
        LoopCase{"T to COM1", "out.274", 1, {'T', "COM1", K_DEL, K_DEL, K_DEL, K_ENTER, 'G'}, -1, 1, 0, 0},
        LoopCase{"T from COM1", "COM1", 0, {'T', "out.274", K_ENTER, 'G'}, -1, 1, 0, 0},
        LoopCase{"E", "out.274", 0, {'E'}, 0}, LoopCase{"e", "out.274", 0, {'e'}, 0},
        LoopCase{"Esc", "out.274", 0, {K_ESC}, 0}, LoopCase{"H", "out.274", 0, {'H'}, 0},
        LoopCase{"h", "out.274", 0, {'h'}, 0}, LoopCase{"?", "out.274", 0, {'?'}, 0},
        LoopCase{"keys run out", "out.274", 0, {'x'}, 1}));

TEST_F(VeltraMenu, PromptLineShowsWhatEachKeyDoes) {
    snap_at_each_key();
    std::strcpy(settings.source_name, "part.nc");
    std::strcpy(settings.target_name, "out.274");
    // Six keys give six shots, each taken before its key acts: shots[2] is the hold after C, which
    // Enter cuts, and shots[4] the question after P, which x ends without a change.
    type_script(keys.keys, {K_F1, 'C', K_ENTER, 'P', 'x', 'G'});
    menu_screen(rt, settings);
    ASSERT_EQ(shots.size(), 6u);
    EXPECT_EQ(main_text(shots[1], 20, 9, 60), PROMPT_G);  // after F1, asked again
    EXPECT_EQ(main_text(shots[2], 20, 9, 60), PROMPT_C);  // the hold after C
    // The new value is already on the screen during the hold, not only after it.
    EXPECT_EQ(main_text(shots[2], 9, 45, 3), YES);
    EXPECT_EQ(main_text(shots[3], 20, 9, 60), PROMPT_G);
    EXPECT_EQ(main_text(shots[4], 20, 9, 60), PROMPT_P1);  // the key after P
}

TEST_F(VeltraMenu, CopySwitchHoldsItsMessageThreeSeconds) {
    std::strcpy(settings.source_name, "part.nc");
    std::strcpy(settings.target_name, "out.274");
    type_script(keys.keys, {'C'});
    int64_t start = 0;
    // Notes the clock as C is read, so that drawing the menu before it is not counted as part of
    // the hold.
    keys.keys.on_read = [&](uint16_t) { start = keys.time.clock.now; };
    EXPECT_EQ(run(menu_screen), 1);  // the keys ran out at the prompt after the hold
    int64_t held = keys.time.clock.now - start;
    EXPECT_GT(held, 3000);
    EXPECT_LE(held, 4000);
    EXPECT_TRUE(settings.transmit);
}

TEST_F(VeltraMenu, ComTargetAsksOnlyForTheSourcePrint) {
    snap_at_each_key();
    std::strcpy(settings.source_name, "part.nc");
    std::strcpy(settings.target_name, "COM1");
    type_script(keys.keys, {'P', 'T', 'G'});
    menu_screen(rt, settings);
    ASSERT_EQ(shots.size(), 3u);
    // A file as target would bring the question for both S and T here. For COM1 only S is offered,
    // and the T typed next changes nothing.
    EXPECT_EQ(main_text(shots[1], 20, 9, 58), PROMPT_P2);
}

TEST_F(VeltraMenu, SourceKeyLeadsToTheTargetWithTheNewDefault) {
    touch("other.nc");
    snap_at_each_key();
    std::strcpy(settings.source_name, "part.nc");
    std::strcpy(settings.target_name, "out.274");
    // s, the eight characters of other.nc and Enter are ten keys, so shots[10] is the target field
    // waiting for the second Enter. It must offer other.274 and no longer the old out.274.
    type_script(keys.keys, {'s', "other.nc", K_ENTER, K_ENTER, 'G'});
    menu_screen(rt, settings);
    ASSERT_EQ(shots.size(), 12u);
    EXPECT_EQ(main_text(shots[10], 7, 45, 24), shaded("other.nc"));
    EXPECT_EQ(main_text(shots[10], 8, 45, 24), shaded("other.274"));  // offered in the field
    EXPECT_EQ(std::string(settings.source_name), "other.nc");
    EXPECT_EQ(std::string(settings.target_name), "other.274");
}

TEST_F(VeltraMenu, HelpKeyLeavesThroughTheHelpScreen) {
    std::strcpy(settings.source_name, "part.nc");
    std::strcpy(settings.target_name, "out.274");
    type_script(keys.keys, {'?'});
    EXPECT_EQ(run(menu_screen), 0);
    EXPECT_EQ(wn_top(rt.windows), nullptr);
    // The windows are gone but the help text stays on the screen for the user to read, so it is
    // looked up by screen position and not through the main window.
    EXPECT_EQ(screen_text(rt.video.screen(), 2, 28, 21), " VELTRA Version 1.03 ");
    EXPECT_EQ(screen_text(rt.video.screen(), 9, 2, 63),
              "USAGE: VELTRA [source.ext] [target.ext] [/P(S/T)] [/X] [/G] [?]");
    EXPECT_EQ(screen_text(rt.video.screen(), 23, 14, 34), "/? or ?:  Display this HELP screen");
}

}  // namespace
