// Typed lines as DOS line input takes them: from scripted keys with their echo on the
// screen model, and from a pipe, bounded however long the line is.
#include "pc/term/console_input.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "pc/term/console.h"
#include "pc/input/keyboard.h"
#include "pc/term/video.h"
#include "tests/support/script_keys.h"

namespace {
namespace ks = key_scan;

constexpr uint16_t ENTER = key_word(ks::ENTER, 13);
constexpr uint16_t ESC = key_word(ks::ESC, 27);
constexpr uint16_t BACKSPACE = key_word(ks::BACKSPACE, 8);
constexpr uint16_t UP = key_word(ks::UP, 0), LEFT = key_word(ks::LEFT, 0);
constexpr uint16_t F1 = key_word(ks::F1, 0), DEL = key_word(ks::DEL, 0);

// Keys written as words and typed texts: {"abc", BACKSPACE, ENTER}.
struct Piece {
    std::vector<uint16_t> words;
    Piece(uint16_t word) : words{word} {}
    Piece(const char* text) {
        for (; *text; ++text) words.push_back(uint8_t(*text));
    }
};

std::string row_text(const Video& video, int row, int col, int n) {
    std::string text;
    for (int c = col; c < col + n; ++c) text += char(video.get(row, c).ch);
    return text;
}

struct LineCase {
    const char* what;
    std::vector<Piece> keys;
    std::string text;
    bool too_long;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.what; }

// Scripted keys typed on the screen model, for a table of cases.
template <class Case>
class KeysTyped : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { keys_.test.console_screen = true; }
    void type(const std::vector<Piece>& pieces) {
        for (const Piece& p : pieces)
            for (uint16_t w : p.words) keys_.keys.type(w);
    }
    ScriptKeysScope keys_;
    Runtime& rt = keys_.rt;
};
using LineInputKeys = KeysTyped<LineCase>;

TEST_P(LineInputKeys, EditsAsDosDid) {
    const LineCase& c = GetParam();
    type(c.keys);
    rt.video.set_cursor(14, 49);
    TypedLine line;
    ASSERT_TRUE(console_read_line(rt.console, line, 8));
    EXPECT_EQ(line.too_long, c.too_long);
    if (c.too_long) {
        EXPECT_EQ(row_text(rt.video, 14, 49, 10), std::string(10, ' ')) << "a line too long takes its echo back";
        EXPECT_EQ(rt.video.cursor_row(), 14);
        EXPECT_EQ(rt.video.cursor_col(), 49);
        return;
    }
    EXPECT_EQ(line.text, c.text);
    // The echo shows exactly the line: nothing of what was taken back or ignored.
    EXPECT_EQ(row_text(rt.video, 14, 49, 10), (c.text + std::string(10, ' ')).substr(0, 10));
    EXPECT_EQ(rt.video.cursor_row(), 15) << "Enter ends the echo with a line end";
    EXPECT_EQ(rt.video.cursor_col(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LineInputKeys,
    ::testing::Values(LineCase{"plain", {"part.nc", ENTER}, "part.nc", false},
                      LineCase{"Backspace takes back one", {"parx", BACKSPACE, "t", ENTER}, "part", false},
                      LineCase{"Backspace on nothing", {BACKSPACE, BACKSPACE, "a", ENTER}, "a", false},
                      LineCase{"Esc clears what was typed", {"junk", ESC, "ok.nc", ENTER}, "ok.nc", false},
                      LineCase{"Esc, then nothing", {"junk", ESC, ENTER}, "", false},
                      LineCase{"cursor and function keys are no text", {"a", UP, LEFT, F1, DEL, "b", ENTER}, "ab", false},
                      LineCase{"control codes are no text", {"a\tb\x01\x7f" "c", ENTER}, "abc", false},
                      LineCase{"the limit just reached", {"12345678", ENTER}, "12345678", false},
                      LineCase{"a character past the limit", {"123456789", BACKSPACE, ENTER}, "", true},
                      LineCase{"Esc forgets a line that was too long", {"123456789", ESC, "x", ENTER}, "x", false}));

// The echo wraps at the screen's edge; a character taken back on the row below gives
// back what stood there, and a line too long gives back all it covered.
TEST(LineInputScreen, EchoOnTheRowBelowGivesBackWhatItCovered) {
    ScriptKeysScope keys;
    Runtime& rt = keys.rt;
    keys.test.console_screen = true;
    rt.video.set_cursor(4, 0);
    rt.console.puts(1, "<B>ackup filename");
    keys.keys.type_text("abcdefg").type(BACKSPACE).type(BACKSPACE).type(ENTER);
    keys.keys.type_text("0123456789").type(ENTER);
    rt.video.set_cursor(3, 76);
    TypedLine line;
    EXPECT_TRUE(console_read_line(rt.console, line, 127));
    EXPECT_EQ(line.text, "abcde");
    EXPECT_EQ(row_text(rt.video, 3, 76, 4), "abcd");
    EXPECT_EQ(row_text(rt.video, 4, 0, 17), "eB>ackup filename") << "f and g typed over B> and taken back";

    rt.video.set_cursor(3, 76);
    EXPECT_TRUE(console_read_line(rt.console, line, 8));
    EXPECT_TRUE(line.too_long);
    EXPECT_EQ(row_text(rt.video, 3, 76, 4), "    ");
    EXPECT_EQ(row_text(rt.video, 4, 0, 17), "eB>ackup filename");
    EXPECT_EQ(rt.video.cursor_row(), 3);
    EXPECT_EQ(rt.video.cursor_col(), 76);
    EXPECT_FALSE(console_read_line(rt.console, line, 127)) << "no keys left";
}

// In a UTF-8 locale a typed character beyond ASCII comes as its UTF-8 bytes, a key
// each, and goes into the name as they are; the screen shows it as its CP437 code;
// Backspace takes back the whole character; bytes that make no character are dropped.
TEST(LineInputScreen, TypedCharacterBeyondAsciiIsUtf8InTheText) {
    const char* old_locale = std::getenv("LC_ALL");
    std::string saved = old_locale ? old_locale : "";
    setenv("LC_ALL", "C.UTF-8", 1);
    ScriptKeysScope keys;
    Runtime& rt = keys.rt;
    keys.test.console_screen = true;
    keys.keys.type_text("p\xc3\xa9").type(BACKSPACE).type_text("\xa9\xc3\xc3\xa9.\xe2\x82n").type(ENTER);
    rt.video.set_cursor(14, 49);
    TypedLine line;
    EXPECT_TRUE(console_read_line(rt.console, line, 127));
    EXPECT_EQ(line.text, "p\xc3\xa9.n");
    EXPECT_EQ(row_text(rt.video, 14, 49, 6), "p\x82.n  ") << "the screen shows its CP437 code";
    if (old_locale)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

// A name typed into a field of 10 cells: the field shows the name's end, cut at the
// left with a '«' (CP437 0xAE), and never reaches past its own cells; Ctrl-U clears;
// Tab takes the completed text, and a Tab right after a Tab asks again.
struct FieldCase {
    const char* what;
    std::vector<Piece> keys;
    std::string text;
    std::string shown;  // the field's 10 cells and the one after it
    int cursor_col;
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.what; }

using NameFieldKeys = KeysTyped<FieldCase>;

constexpr uint16_t TAB = key_word(ks::TAB, 9), CTRL_U = 21;  // Ctrl-U has no scan code of its own here

TEST_P(NameFieldKeys, ShowsTheEndWithinItsCells) {
    const FieldCase& c = GetParam();
    this->type(c.keys);
    rt.video.set_cursor(14, 49);
    rt.console.puts(1, "           X");  // what stands after the field must stay
    rt.video.set_cursor(14, 49);
    std::vector<std::string> asked;
    NameField field{10, [&](const std::string& typed, bool again) {
                        asked.push_back(typed + (again ? " again" : ""));
                        return typed == "pa" ? std::string("part.nc") : typed;
                    }};
    TypedLine line;
    ASSERT_TRUE(console_read_name(rt.console, line, 20, field));
    EXPECT_FALSE(line.too_long);
    EXPECT_EQ(line.text, c.text);
    EXPECT_EQ(row_text(rt.video, 14, 49, 12), c.shown + "X");
    EXPECT_EQ(rt.video.cursor_row(), 14);
    EXPECT_EQ(rt.video.cursor_col(), c.cursor_col);
    if (std::string(c.what) == "a second Tab asks again") {
        EXPECT_EQ(asked, (std::vector<std::string>{"pa", "part.nc again", "part.nc again"}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, NameFieldKeys,
    ::testing::Values(FieldCase{"short", {"part.nc", ENTER}, "part.nc", "part.nc    ", 56},
                      FieldCase{"long: its end after the mark", {"abcdefghijklmn", ENTER}, "abcdefghijklmn",
                                "\xAEghijklmn  ", 58},
                      FieldCase{"Backspace brings the start back", {"abcdefghij", BACKSPACE, ENTER}, "abcdefghi",
                                "abcdefghi  ", 58},
                      FieldCase{"Ctrl-U clears", {"junk", CTRL_U, "ok", ENTER}, "ok", "ok         ", 51},
                      FieldCase{"Tab completes", {"pa", TAB, ENTER}, "part.nc", "part.nc    ", 56},
                      FieldCase{"a second Tab asks again", {"pa", TAB, TAB, TAB, ENTER}, "part.nc",
                                "part.nc    ", 56},
                      FieldCase{"other control codes are no text", {"a\x01\x05\x17" "b", ENTER}, "ab",
                                "ab         ", 51}));

// A name past the limit is refused whole: the field is blanked, the cursor at its start.
TEST(NameFieldScreen, TooLongBlanksTheField) {
    ScriptKeysScope keys;
    Runtime& rt = keys.rt;
    keys.test.console_screen = true;
    keys.keys.type_text("0123456789abc").type(ENTER);
    rt.video.set_cursor(14, 49);
    TypedLine line;
    EXPECT_TRUE(console_read_name(rt.console, line, 8, NameField{10, nullptr}));
    EXPECT_TRUE(line.too_long);
    EXPECT_EQ(row_text(rt.video, 14, 49, 10), std::string(10, ' '));
    EXPECT_EQ(rt.video.cursor_col(), 49);
}

// Piped standard input: the bytes are the keys, a line ends at LF or CR LF.
class LineInputPipe : public ::testing::Test {
protected:
    int fds_[2] = {-1, -1};
    int made_ = pipe(fds_);
    TestRuntime test{nullptr, nullptr, fds_[0]};  // the pipe's bytes are the keys
    Runtime& rt = test.rt;
    void SetUp() override { ASSERT_EQ(made_, 0); }
    void TearDown() override {
        close_writer();
        close(fds_[0]);
    }
    void type(const std::string& bytes) {
        ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    void close_writer() {
        if (fds_[1] >= 0) close(fds_[1]);
        fds_[1] = -1;
    }
    TypedLine read(size_t limit = 127) {
        TypedLine line;
        if (!console_read_line(rt.console, line, limit)) line.text = "<end>";
        return line;
    }
};

TEST_F(LineInputPipe, LinesEndAtLfOrCrLf) {
    type("first\r\nsecond\n\nab\x1b" "cd\n" "p\xc3\xa9.nc\n" "tail");
    close_writer();
    EXPECT_EQ(read().text, "first");
    EXPECT_EQ(read().text, "second");
    EXPECT_EQ(read().text, "");
    EXPECT_EQ(read().text, "cd");
    EXPECT_EQ(read().text, "p\xc3\xa9.nc") << "piped bytes are the text as they are";
    EXPECT_EQ(read().text, "tail");
    EXPECT_EQ(read().text, "<end>");
}

// A line far longer than any pipe buffer keeps its first characters only; the next
// line after it is read whole. Its NULs are no text.
TEST_F(LineInputPipe, LongLineIsBoundedAndTheNextLineComesWhole) {
    std::string zeros(200000, '\0');
    std::string yes(300000, 'y');
    int writer = fds_[1];
    fds_[1] = -1;
    std::thread feeder([&] {
        std::string all = zeros + yes + "\npart.nc\n";
        for (size_t done = 0; done < all.size();) {
            ssize_t n = write(writer, all.data() + done, all.size() - done);
            if (n <= 0) break;
            done += size_t(n);
        }
        close(writer);
    });
    TypedLine first = read();
    EXPECT_EQ(first.text, std::string(127, 'y'));
    EXPECT_TRUE(first.too_long);
    TypedLine second = read();
    EXPECT_EQ(second.text, "part.nc");
    EXPECT_FALSE(second.too_long);
    feeder.join();
}

}  // namespace
