/*
 * Runs the one-line entry fields against scripted keys and checks the text, the ending key, the
 * screen cells, the cursor and the bells. Keys are queued before an entry starts, because the call
 * returns only once it has read a key that ends the entry. The fixture's window has its interior
 * at screen (1, 1), so each expected screen position is one more than the position passed in.
 * Masked fields give back text padded with blanks to the mask's length, while name fields give it
 * back trimmed and may scroll or complete on Tab.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/input/keyboard.h"
#include "pc/term/video.h"
#include "tests/support/script_keys.h"
#include "window/window.h"

namespace {
namespace ks = key_scan;
// The low byte decides how a word is read: nonzero here, so these count as characters and end an
// entry by that byte alone.
constexpr uint16_t ENTER = key_word(ks::ENTER, 13), ESC = key_word(ks::ESC, 27);
// Shift-Tab has a zero character, so the field knows it by its scan code, unlike Tab, which is
// matched by the 9.
constexpr uint16_t TAB = key_word(ks::TAB, 9), SHIFT_TAB = key_word(ks::SHIFT_TAB, 0);
constexpr uint16_t UP = key_word(ks::UP, 0), DOWN = key_word(ks::DOWN, 0);
constexpr uint16_t LEFT = key_word(ks::LEFT, 0), RIGHT = key_word(ks::RIGHT, 0);
constexpr uint16_t HOME = key_word(ks::HOME, 0), END = key_word(ks::END, 0);
constexpr uint16_t DEL = key_word(ks::DEL, 0), INS = key_word(ks::INS, 0);
constexpr uint16_t BS = key_word(ks::BACKSPACE, 8), F1 = key_word(ks::F1, 0);
// By its bits (10110000) this is also a UTF-8 continuation byte, so a lead byte just before the
// fill could pass for a longer character. The field's char_len therefore counts one byte when a
// sequence would take in the fill.
constexpr uint8_t FILL = 0xB0;

// Scripted keys that also let a test look at the screen when the entry first waits.
struct PeekKeys : ScriptKeys {
    using ScriptKeys::ScriptKeys;
    // A copy of the whole screen, so later keys and redraws don't change it.
    VideoScreen first_wait;
    bool seen = false;
    // Must be set before the first wait, which reads through it; SetUp does that.
    const Video* video = nullptr;  // the screen looked at
    bool wait(int timeout_ms) override {
        // Only the first wait of a test is kept, since `seen` is not reset between entries.
        if (!seen) first_wait = video->screen();
        seen = true;
        return ScriptKeys::wait(timeout_ms);
    }
};

struct WindowInputTest : ::testing::Test {
    // Members are built in this order and destroyed in reverse: the keys need the clock, the
    // runtime takes pointers to both, and `rt` refers into the runtime.
    FakeClockScope time;
    PeekKeys keys{time.clock};
    TestRuntime test{&keys, &time.clock};
    Runtime& rt = test.rt;
    wcb* main = nullptr;
    void SetUp() override {
        keys.video = &rt.video;
        // 78 by 23 inside a frame fills the 80 by 25 screen.
        main = wn_open(rt.windows, 800, 0, 0, 78, 23, 0x17, 0x1F);
        // The hardware cursor follows only a synced window, and the cursor checks below read the
        // hardware cursor.
        wn_sync(main, 1);
    }
    void TearDown() override {
        while (wn_top(rt.windows)) wn_close(wn_top(rt.windows));
    }
    void script(const std::vector<uint16_t>& words) {
        for (uint16_t w : words) keys.type(w);
    }
    // The six-position field at interior row 7, column 45, preset and then keyed.
    int six_field(const char* preset, const std::vector<uint16_t>& words, char (&buffer)[8]) {
        // Cells and keys left from an earlier case, even a failed one, must not reach the next.
        wn_clr(main);
        keys.keys.clear();
        script(words);
        std::snprintf(buffer, sizeof buffer, "%s", preset);
        // The mask's length sets the field's six positions. The entry writes those six bytes and a
        // NUL, so seven of the buffer's eight bytes are used.
        return wn_input(main, 7, 45, "", "AAAAAA", FILL, 0x17, buffer, "");
    }
};

// Gives the raw character codes of the cells, so an é on the screen reads as the single byte 0x82.
// The range must lie within the row.
std::string field_on_screen(const VideoScreen& s, int row, int col, int len) {
    std::string t;
    for (int i = 0; i < len; ++i) t += char(s.cells[row][col + i].ch);
    return t;
}

// Going through uint8_t stops a signed char from spreading its sign: '\x82' gives 0x0082, not
// 0xFF82, whose high byte would be taken as a scan code.
uint16_t ch(char c) { return uint8_t(c); }

struct InputCase {
    const char* name;
    const char* preset;
    std::vector<uint16_t> keys;
    const char* result;
    uint16_t ended_by;
    unsigned bells;
};
}  // namespace

// A six-position field at interior row 7, column 45 (screen row 8, column 46).
TEST_F(WindowInputTest, EditingKeysGiveTheBuffer) {
    // Results hold all six positions, blanks included. In the bell case a to f fill positions 0 to
    // 5 and the cursor stands at 6, so g and h ring once each and change nothing. In "ins loses
    // the last" a fill goes in at 0, the text is cut back to six bytes, and f drops off.
    const InputCase cases[] = {
        {"typing", "", {ch('a'), ch('b'), ch('c'), ENTER}, "abc   ", ENTER, 0},
        {"backspace steps back and blanks", "", {ch('a'), ch('b'), ch('c'), ch('d'), BS, BS, ch('x'), ENTER},
         "abx   ", ENTER, 0},
        {"backspace at the start", "", {BS, LEFT, ch('a'), ENTER}, "a     ", ENTER, 0},
        {"left", "", {ch('a'), ch('b'), ch('c'), LEFT, LEFT, ch('X'), ENTER}, "aXc   ", ENTER, 0},
        {"right over empty positions", "", {ch('a'), ch('b'), RIGHT, ch('c'), ENTER}, "ab c  ", ENTER, 0},
        {"home", "", {ch('a'), ch('b'), ch('c'), HOME, ch('X'), ENTER}, "Xbc   ", ENTER, 0},
        {"end after the text", "", {ch('a'), ch('b'), HOME, END, ch('c'), ENTER}, "abc   ", ENTER, 0},
        {"del closes up", "", {ch('a'), ch('b'), ch('c'), ch('d'), HOME, DEL, ENTER}, "bcd   ", ENTER, 0},
        {"ins opens a blank", "", {ch('a'), ch('b'), ch('c'), HOME, RIGHT, INS, ch('X'), ENTER}, "aXbc  ",
         ENTER, 0},
        {"ins loses the last", "abcdef", {INS, ENTER}, " abcde", ENTER, 0},
        {"bell past the end", "", {ch('a'), ch('b'), ch('c'), ch('d'), ch('e'), ch('f'), ch('g'), ch('h'), ENTER},
         "abcdef", ENTER, 2},
        {"keys without a character are ignored", "", {F1, ch('a'), ENTER}, "a     ", ENTER, 0},
        {"preset overwritten from the first position", "XYZ", {ch('a'), ENTER}, "aYZ   ", ENTER, 0},
        {"CP437 characters unchanged", "", {ch('\x82'), ENTER}, "\x82     ", ENTER, 0},
        {"esc does not cancel", "", {ch('a'), ch('b'), ESC}, "ab    ", ESC, 0},
        {"tab", "ab", {TAB}, "ab    ", TAB, 0},
        {"shift tab", "ab", {SHIFT_TAB}, "ab    ", SHIFT_TAB, 0},
        {"up", "ab", {UP}, "ab    ", UP, 0},
        {"down", "ab", {DOWN}, "ab    ", DOWN, 0},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The count runs on through the cases, so each one compares the difference.
        unsigned bells = rt.video.bell_count();
        char buffer[8] = {};
        int ended = six_field(c.preset, c.keys, buffer);
        EXPECT_EQ(ended, c.ended_by);
        EXPECT_STREQ(buffer, c.result);
        // The entry redraws with its fill turned to blanks before it returns, so screen and buffer
        // agree.
        EXPECT_EQ(field_on_screen(rt.video.screen(), 8, 46, 6), c.result);
        EXPECT_EQ(rt.video.bell_count() - bells, c.bells);
        // Nothing is left over: the last key scripted was the one that ended the entry.
        EXPECT_TRUE(keys.keys.empty());
    }
}

// A UTF-8 name (from the command line, or typed in a UTF-8 terminal one byte a key):
// the field keeps its bytes and shows each character in one cell, in CP437.
TEST_F(WindowInputTest, Utf8CharactersShowInOneCellAndEditWhole) {
    // Six positions are six bytes, not six characters. In the last case End puts the cursor at
    // byte 5 and 0xC3 takes the last position. 0xA9 would continue it but has no room, so the half
    // character is turned back to fill, the cursor returns to 5 and the bell rings once.
    struct Case {
        const char* name;
        const char* preset;
        std::vector<uint16_t> keys;
        const char* result;  // the buffer's bytes
        const char* shown;   // the field's six cells after the entry
        // Counted in characters: "pé." is four bytes, yet the cursor is at cell 3.
        int cursor;          // the cursor's cell when the entry ended
        unsigned bells;
    } const cases[] = {
        {"preset", "p\xC3\xA9.nc", {ENTER}, "p\xC3\xA9.nc", "p\x82.nc ", 0, 0},
        {"typed", "", {ch('p'), 0xC3, 0xA9, ch('.'), ENTER}, "p\xC3\xA9.  ", "p\x82.   ", 3, 0},
        {"not in CP437", "", {0xE2, 0x82, 0xAC, ch('z'), ENTER}, "\xE2\x82\xAC" "z  ", "?z    ", 2, 0},
        {"backspace takes the whole character", "", {ch('a'), 0xC3, 0xA9, BS, ch('b'), ENTER}, "ab    ",
         "ab    ", 2, 0},
        {"left over it, overwritten", "", {ch('a'), 0xC3, 0xA9, ch('c'), LEFT, LEFT, ch('X'), ENTER}, "aXc   ",
         "aXc   ", 2, 0},
        {"right over it", "\xC3\xA9xy", {RIGHT, ch('Z'), ENTER}, "\xC3\xA9Zy  ", "\x82Zy   ", 2, 0},
        {"del closes up", "\xC3\xA9xy", {DEL, ENTER}, "xy    ", "xy    ", 0, 0},
        {"end after it", "x\xC3\xA9", {END, ch('!'), ENTER}, "x\xC3\xA9!  ", "x\x82!   ", 3, 0},
        {"one that doesn't fit", "abcde", {END, 0xC3, 0xA9, ENTER}, "abcde ", "abcde ", 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned bells = rt.video.bell_count();
        char buffer[8] = {};
        six_field(c.preset, c.keys, buffer);
        EXPECT_STREQ(buffer, c.result);
        EXPECT_EQ(field_on_screen(rt.video.screen(), 8, 46, 6), c.shown);
        EXPECT_EQ(rt.video.cursor_col(), 46 + c.cursor);
        EXPECT_EQ(rt.video.bell_count() - bells, c.bells);
    }
}

TEST_F(WindowInputTest, PresetShownWithFillAndCursorOnFirstPosition) {
    // Room for the mask's 24 positions and the NUL.
    char buffer[26] = "PART.NC";
    const char* mask = "AAAAAAAAAAAAAAAAAAAAAAAA";
    script({ENTER});
    wn_input(main, 8, 45, "", mask, FILL, 0x17, buffer, "");

    // Taken before Enter was read, while unused positions still show the fill; the checks after
    // the entry expect blanks there.
    const VideoScreen& s = keys.first_wait;
    EXPECT_EQ(field_on_screen(s, 9, 46, 7), "PART.NC");
    for (int i = 7; i < 24; ++i) EXPECT_EQ(s.cells[9][46 + i], (VideoCell{FILL, 0x17})) << i;
    EXPECT_EQ(s.cells[9][70].ch, ' ');  // one past the field
    EXPECT_EQ(s.cursor_row, 9);
    EXPECT_EQ(s.cursor_col, 46);

    EXPECT_EQ(std::string(buffer), "PART.NC" + std::string(17, ' '));
    EXPECT_EQ(rt.video.get(9, 60), (VideoCell{' ', 0x17}));
}

TEST_F(WindowInputTest, CursorFollowsEachStepAndPromptComesFirst) {
    char buffer[8] = "";
    script({ch('a'), ch('b'), ENTER});
    // The prompt pushes the field right: interior column 10 is screen column 11, six prompt
    // characters put the field at 17, and two typed characters leave the cursor at 19.
    wn_input(main, 2, 10, "Name: ", "AAAA", FILL, 0x17, buffer, "");
    EXPECT_EQ(field_on_screen(rt.video.screen(), 3, 11, 10), "Name: ab  ");
    EXPECT_EQ(rt.video.cursor_row(), 3);
    EXPECT_EQ(rt.video.cursor_col(), 19);  // after the two typed characters
}

// The word must come through unchanged for both kinds of key: F1 has only a scan code, while the
// second has a scan code and a character.
TEST(VGetch, GivesTheWholeKeyWord) {
    ScriptKeysScope scope;
    Runtime& rt = scope.rt;
    scope.keys.type(key_word(ks::F1, 0)).type(key_word(0x1E, 'a'));
    EXPECT_EQ(v_getch(rt.windows), key_word(ks::F1, 0));
    EXPECT_EQ(v_getch(rt.windows), key_word(0x1E, 'a'));
}

TEST_F(WindowInputTest, MonochromeMapsTheFieldAttribute) {
    // The mode is set before the window opens, so the window's own attributes are mapped as well
    // as the field's.
    rt.video.set_mode(7);
    wcb* w = wn_open(rt.windows, 800, 0, 0, 78, 23, 0x07, 0x0F);
    char buffer[4] = "";
    script({ch('a'), ENTER});
    wn_input(w, 0, 0, "", "AAA", FILL, 0x74, buffer, "");
    // The second position, still fill at the first wait; 0x74 has become 0x70.
    EXPECT_EQ(keys.first_wait.cells[1][2], (VideoCell{FILL, 0x70}));
    EXPECT_EQ(rt.video.get(1, 1), (VideoCell{'a', 0x70}));
}

// ---- the name field: scrolling, the offered name typed over, control keys, Tab ----

namespace {
// Keeps the low five bits, as a terminal does: 'U' (0x55) gives 0x15, the byte the name field
// takes as Ctrl-U.
uint16_t ctrl(char c) { return uint16_t(c & 0x1F); }

struct NameCase {
    const char* name;
    const char* preset;
    bool thirty_first;  // thirty characters typed before the keys
    std::vector<uint16_t> keys;
    const char* result;
};
}  // namespace

TEST_F(WindowInputTest, NameFieldKeysGiveTheName) {
    const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
    // An offered name is replaced only if the first key is a printable character. End clears that
    // state, so Backspace then blanks the 4 of "mill.274" and 5 takes its place.
    const NameCase cases[] = {
        {"the first character replaces the offered name", "mill.274", false, {ch('x'), ch('.'), ch('2'), ENTER}, "x.2"},
        {"a cursor key first keeps it for editing", "mill.274", false, {END, BS, ch('5'), ENTER}, "mill.275"},
        {"enter accepts it", "mill.274", false, {ENTER}, "mill.274"},
        {"ctrl-u clears the field", "mill.274", false, {ctrl('U'), ch('p'), ENTER}, "p"},
        {"ctrl-a and ctrl-e move (typing overwrites)", "", false, {ch('b'), ch('c'), ctrl('A'), ch('a'), ctrl('E'), ch('d'), ENTER}, "acd"},
        {"other control bytes never enter", "", false, {ch('a'), ctrl('W'), ctrl('B'), 0x7F, ch('b'), ENTER}, "ab"},
        {"longer than the field: every byte kept", "", true, {ENTER}, "abcdefghijklmnopqrstuvwxyz0123"},
        {"editing far past the field", "", true, {HOME, DEL, END, ch('!'), ENTER}, "bcdefghijklmnopqrstuvwxyz0123!"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        wn_clr(main);
        keys.keys.clear();
        std::vector<uint16_t> words;
        if (c.thirty_first)
            for (char k : thirty) words.push_back(ch(k));
        words.insert(words.end(), c.keys.begin(), c.keys.end());
        std::string text = c.preset;
        script(words);
        // Six cells show a field of 127 positions. Without a completion function Tab would end the
        // entry, as it does in a masked field.
        WnNameField how{6, 127, nullptr};
        wn_input_name(main, 7, 45, FILL, 0x17, text, how);
        EXPECT_EQ(text, c.result);
    }
}

TEST_F(WindowInputTest, NameFieldScrollsToShowTheEndBeingTyped) {
    std::vector<uint16_t> words;
    for (char k : std::string("abcdefghij")) words.push_back(ch(k));
    words.push_back(ENTER);
    script(words);
    std::vector<std::string> shown;
    // Each picture is taken as a key is read, before that key changes the field, so shown[5] holds
    // five letters. The hook refers to the local `shown` and is valid only while this test runs.
    keys.on_read = [&](uint16_t) { shown.push_back(field_on_screen(rt.video.screen(), 8, 46, 6)); };
    std::string text;
    WnNameField how{6, 127, nullptr};
    wn_input_name(main, 7, 45, FILL, 0x17, text, how);
    EXPECT_EQ(text, "abcdefghij");
    // Ten letters and Enter; an assert, because the indexing below needs all eleven.
    ASSERT_EQ(shown.size(), 11u);
    EXPECT_EQ(shown[5], "abcde\xB0");   // five typed, the cursor on the sixth cell
    // The cursor is at cell 10, so the first cell shown is 10 - 6 + 1 = 5, the f.
    EXPECT_EQ(shown[10], "fghij\xB0");  // ten typed: the end shown, the cursor after it
    EXPECT_EQ(field_on_screen(rt.video.screen(), 8, 46, 7).substr(0, 6), "abcdef");  // after the entry: from the start
}

TEST_F(WindowInputTest, TabCompletesWhatIsBeforeTheCursor) {
    std::vector<std::pair<std::string, bool>> asked;
    // `again` is true when the key before was also a Tab. The returned text replaces the whole
    // field, and the cursor goes after it.
    WnNameField how{6, 127, [&](const std::string& typed, bool again) {
                        asked.emplace_back(typed, again);
                        return typed == "pa" ? std::string("part.nc") : typed;
                    }};
    // The first Tab asks with "pa" and gets "part.nc"; the second asks with the completed name,
    // which comes back unchanged.
    script({ch('p'), ch('a'), TAB, TAB, ENTER});
    std::string text;
    int ended = wn_input_name(main, 7, 45, FILL, 0x17, text, how);
    EXPECT_EQ(ended, ENTER) << "Tab does not end the entry";
    EXPECT_EQ(text, "part.nc");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], std::make_pair(std::string("pa"), false));
    EXPECT_EQ(asked[1], std::make_pair(std::string("part.nc"), true));
}
