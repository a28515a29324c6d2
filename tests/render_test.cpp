/*
 * Builds DOS text screens as cell arrays, runs them through render_frame and plays the bytes into
 * a TermEmulator, then compares what that terminal shows with the model; some tests check the
 * bytes themselves, as a frame should also be short. A RenderFront carries what was sent from one
 * frame to the next, so a front and its emulator belong together and need every frame in order.
 * The last tests cover the CP437 conversions that give the glyphs, take UTF-8 names back to cell
 * codes and make text fit for a terminal.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "pc/term/cp437.h"
#include "pc/term/render.h"
#include "tests/support/term_emulator.h"

namespace {
// Starts from the built-in ANSI capabilities and changes only colours, character set and size. The
// escape strings stay those of ANSI, which the tests that expect exact bytes rely on.
RenderCaps caps_with(int colors, bool utf8 = true, int rows = VIDEO_ROWS, int cols = VIDEO_COLS) {
    RenderCaps caps = render_ansi_caps();
    caps.colors = colors;
    caps.utf8 = utf8;
    caps.rows = rows;
    caps.cols = cols;
    return caps;
}

// Each byte of the text is a CP437 code and fills one cell; UTF-8 would come out as several cells.
// Nothing wraps or clips, so the text has to end within the row. The loop reads unsigned char
// because codes from 0x80 up may be negative as plain char.
void put_text(VideoScreen& screen, int row, int col, const std::string& text, uint8_t attr) {
    for (unsigned char ch : text) screen.cells[row][col++] = VideoCell{ch, attr};
}

// A framed box (double lines), a shaded cell and the cursor inside the box.
VideoScreen boxed_screen() {
    VideoScreen s;
    put_text(s, 0, 0, "\xC9\xCD\xCD\xBB", 0x1F);
    // The literal is split because a hex escape takes every hex digit that follows: "\xBAab" would
    // be one oversized escape, not a line and two letters.
    put_text(s, 1, 0, "\xBA" "ab" "\xBA", 0x1F);
    put_text(s, 2, 0, "\xC8\xCD\xCD\xBC", 0x1F);
    s.cells[4][10] = VideoCell{0xB0, 0x07};
    s.cursor_row = 1;
    s.cursor_col = 2;
    return s;
}

// Returns the bytes of this frame alone, so an empty string means nothing was sent. bells is a
// running total of rings, not the number to sound now.
std::string frame(RenderFront& front, const VideoScreen& s, const RenderCaps& caps, unsigned bells = 0) {
    std::string out;
    render_frame(front, s, bells, caps, out);
    return out;
}
}  // namespace

TEST(Render, FirstFrameDrawsGlyphsColoursAndCursor) {
    RenderFront front;
    RenderCaps caps = caps_with(16);
    TermEmulator term(VIDEO_ROWS, VIDEO_COLS);
    term.feed(frame(front, boxed_screen(), caps));
    EXPECT_EQ(term.unknown(), 0);
    // row_text is cut in bytes, not columns: four box glyphs of three UTF-8 bytes make 12, and the
    // next row's two glyphs and two letters make 8.
    EXPECT_EQ(term.row_text(0).substr(0, 12), "╔══╗");
    EXPECT_EQ(term.row_text(1).substr(0, 8), "║ab║");
    EXPECT_EQ(term.row_text(2).substr(0, 12), "╚══╝");
    EXPECT_EQ(term.cell(4, 10).glyph, "░");
    EXPECT_EQ(term.cell(0, 0).fg, 15);  // bright white
    // The PC has blue in bit 0 and red in bit 2 of a colour, ANSI the other way round. 0x1F has
    // background 1, which becomes 4; white has all bits set and stays 15.
    EXPECT_EQ(term.cell(0, 0).bg, 4);   // PC blue is ANSI 4
    EXPECT_EQ(term.cell(4, 10).fg, -1);  // 0x07 is the terminal's own colours
    EXPECT_EQ(term.cell(4, 10).bg, -1);
    EXPECT_EQ(term.cursor_row(), 1);
    EXPECT_EQ(term.cursor_col(), 2);
    EXPECT_TRUE(term.cursor_visible());
}

TEST(Render, LaterFramesSendOnlyWhatChanged) {
    RenderFront front;
    RenderCaps caps = caps_with(16);
    VideoScreen s = boxed_screen();
    TermEmulator term(VIDEO_ROWS, VIDEO_COLS);
    term.feed(frame(front, s, caps));

    s.cells[10][20] = VideoCell{'X', 0x07};
    s.cells[10][21] = VideoCell{'Y', 0x07};
    std::string second = frame(front, s, caps);
    term.feed(second);
    EXPECT_LT(second.size(), 40u);
    EXPECT_EQ(second.find("\x1b[2J"), std::string::npos);
    // Cells count from 0 and the cursor motion from 1, so row 10, column 20 is sent as 11;21.
    EXPECT_NE(second.find("\x1b[11;21HXY"), std::string::npos);  // one motion for both cells
    EXPECT_EQ(term.row_text(10).substr(20, 2), "XY");
    EXPECT_EQ(term.row_text(0).substr(0, 12), "╔══╗");
    // Drawing moved the terminal's cursor to row 10; the frame has to end by putting it back where
    // the model has it.
    EXPECT_EQ(term.cursor_row(), 1);
    EXPECT_EQ(term.cursor_col(), 2);

    EXPECT_EQ(frame(front, s, caps), "");  // nothing changed, nothing sent
    s.cursor_col = 3;
    EXPECT_EQ(frame(front, s, caps), "\x1b[2;4H");
}

// An attribute has the foreground in bits 0-2, bright in bit 3, the background in bits 4-6 and
// blink in bit 7. 0x4E, for example, is foreground 14 on background 4; with red and blue exchanged
// that is 11 on 1.
TEST(Render, AttributesMapToTerminalColours) {
    struct Case {
        uint8_t attr;
        int colors;
        // -1 stands for the terminal's own colour, which is not the same as asking for 7 on 0.
        int fg, bg;
        bool bold, blink, reverse;
    };
    const Case cases[] = {
        {0x1F, 16, 15, 4, false, false, false},  // bright fg with 16 colours: the bright number
        {0x1F, 8, 7, 4, true, false, false},     // with 8: bold
        {0x07, 16, -1, -1, false, false, false}, // the terminal's defaults
        {0x74, 8, 1, 7, false, false, false},    // red on grey
        {0x4E, 256, 11, 1, false, false, false}, // yellow on red
        {0x30, 16, 0, 6, false, false, false},   // black on cyan
        {0xF4, 8, 1, 7, false, true, false},     // blinking red on grey
        {0x74, 0, -1, -1, false, false, true},   // monochrome: background shows as reverse
        {0xF4, 0, -1, -1, false, true, true},
        {0x0F, 0, -1, -1, true, false, false},
        {0x07, 0, -1, -1, false, false, false},
    };
    for (const Case& c : cases) {
        // The attribute is printed as an int, since a uint8_t would go into the message as a
        // character.
        SCOPED_TRACE(testing::Message() << "attr " << int(c.attr) << " colours " << c.colors);
        VideoScreen s;
        s.cells[0][0] = VideoCell{'A', c.attr};
        // A new front and terminal for each case, so that no rendition left over from the case
        // before can make this one pass.
        RenderFront front;
        TermEmulator term(VIDEO_ROWS, VIDEO_COLS);
        term.feed(frame(front, s, caps_with(c.colors)));
        const TermCell& cell = term.cell(0, 0);
        EXPECT_EQ(cell.glyph, "A");
        EXPECT_EQ(cell.fg, c.fg);
        EXPECT_EQ(cell.bg, c.bg);
        EXPECT_EQ(cell.bold, c.bold);
        EXPECT_EQ(cell.blink, c.blink);
        EXPECT_EQ(cell.reverse, c.reverse);
    }
}

TEST(Render, AsciiStandInWithoutUtf8) {
    VideoScreen s = boxed_screen();
    s.cells[5][0] = VideoCell{0xE0, 0x07};  // alpha
    s.cells[5][1] = VideoCell{0x1B, 0x07};  // the ESC code must not reach the terminal
    s.cells[5][2] = VideoCell{0x00, 0x07};
    s.cells[5][3] = VideoCell{0x7F, 0x07};
    RenderFront front;
    std::string out = frame(front, s, caps_with(8, false));
    // Without UTF-8 the whole output is ASCII, not just the cells looked at below.
    for (unsigned char b : out) EXPECT_LT(b, 0x80);
    TermEmulator term(VIDEO_ROWS, VIDEO_COLS);
    term.feed(out);
    EXPECT_EQ(term.unknown(), 0);
    EXPECT_EQ(term.row_text(0).substr(0, 4), "+--+");
    EXPECT_EQ(term.row_text(1).substr(0, 4), "|ab|");
    EXPECT_EQ(term.cell(4, 10).glyph, ".");
    // Alpha, ESC and 0x7F have no ASCII likeness and become '?', code 0 becomes a blank, and the
    // fifth column was never written.
    EXPECT_EQ(term.row_text(5).substr(0, 5), "?? ? ");
}

TEST(Render, ControlCodesShowAsGlyphsInUtf8) {
    VideoScreen s;
    // On a PC screen these codes are pictures. Sent as they are, 0x0A would move the cursor and
    // 0x1B would start an escape sequence.
    put_text(s, 0, 0, "\x01\x0A\x1B\x7F", 0x07);
    RenderFront front;
    TermEmulator term(VIDEO_ROWS, VIDEO_COLS);
    term.feed(frame(front, s, caps_with(8)));
    EXPECT_EQ(term.unknown(), 0);
    EXPECT_EQ(term.row_text(0).substr(0, 12), "☺◙←⌂");
}

TEST(Render, BellSoundsOncePerRing) {
    VideoScreen s;
    RenderFront front;
    RenderCaps caps = caps_with(8);
    TermEmulator term(VIDEO_ROWS, VIDEO_COLS);
    term.feed(frame(front, s, caps, 0));
    // No cell changed; the total going from 0 to 1 is what rings. The same total again must stay
    // silent, or every later frame would ring.
    term.feed(frame(front, s, caps, 1));
    EXPECT_EQ(term.bells(), 1);
    EXPECT_EQ(frame(front, s, caps, 1), "");
}

TEST(Render, ClipsToASmallerTerminal) {
    VideoScreen s;
    for (auto& row : s.cells)
        for (auto& cell : row) cell = VideoCell{'x', 0x07};
    // The only Z lies outside the 20 by 60 terminal, so finding one in the output means a cell
    // wasn't clipped.
    s.cells[24][79] = VideoCell{'Z', 0x07};
    s.cursor_row = 24;
    s.cursor_col = 79;
    RenderFront front;
    std::string out = frame(front, s, caps_with(8, true, 20, 60));
    EXPECT_EQ(out.find('Z'), std::string::npos);
    TermEmulator term(20, 60);
    term.feed(out);
    EXPECT_EQ(term.unknown(), 0);
    EXPECT_EQ(term.row_text(19), std::string(60, 'x'));
    // The model's cursor at 24,79 is held to the last row and column the terminal has.
    EXPECT_EQ(term.cursor_row(), 19);
    EXPECT_EQ(term.cursor_col(), 59);
}

namespace {
struct CapsCase {
    const char* name;
    int colors;
    // bce: an erase fills with the current background colour. Without it, coloured blanks can't be
    // made by erasing and have to be written.
    bool bce, utf8, bare;  // bare: no el, ech, cuf, hpa, op
};

RenderCaps caps_of(const CapsCase& c) {
    RenderCaps caps = caps_with(c.colors, c.utf8);
    caps.bce = c.bce;
    if (c.bare) {
        // An absent capability is an empty string for el and op and a null function for those that
        // take a number. The renderer then has to manage with cup and written blanks.
        caps.el.clear();
        caps.op.clear();
        caps.ech = caps.cuf = caps.hpa = nullptr;
    }
    return caps;
}

// The terminal shows the model: each glyph, and the rendition where it can be seen
// (a blank shows only its background, or its foreground when reversed).
void expect_shows(const TermEmulator& term, const VideoScreen& s, const RenderCaps& caps) {
    // Counts the wrong cells so that only the first five are reported; one bad attribute could
    // otherwise fill the log with hundreds. The model's cursor is compared unclipped, so the
    // terminal must have the full screen size.
    int wrong = 0;
    for (int r = 0; r < VIDEO_ROWS; ++r) {
        for (int c = 0; c < VIDEO_COLS; ++c) {
            const VideoCell& cell = s.cells[r][c];
            const TermCell& got = term.cell(r, c);
            // The expected rendition comes from render_pen, the renderer's module itself, so this
            // checks that pens reach the right cells. Whether a pen has the right colours is
            // checked with fixed numbers in AttributesMapToTerminalColours.
            RenderPen pen = render_pen(caps, cell.attr);
            std::string glyph = caps.utf8 ? cp437_utf8(cell.ch) : std::string(1, cp437_ascii(cell.ch));
            bool blank = glyph == " ";
            bool same = got.glyph == glyph && got.bg == pen.bg && got.reverse == pen.rev;
            // A renderer may leave an old foreground, bold or blink on a blank where nobody can
            // see it, which saves bytes. In reverse the foreground fills the cell, so there it
            // counts.
            if (!blank || pen.rev) same = same && got.fg == pen.fg && got.bold == pen.bold;
            if (!blank) same = same && got.blink == pen.blink;
            if (!same && ++wrong <= 5)
                ADD_FAILURE() << "cell " << r << "," << c << " shows '" << got.glyph << "' fg " << got.fg << " bg "
                              << got.bg << ", model '" << glyph << "' attr " << int(cell.attr);
        }
    }
    EXPECT_EQ(term.unknown(), 0);
    EXPECT_EQ(term.cursor_row(), s.cursor_row);
    EXPECT_EQ(term.cursor_col(), s.cursor_col);
}

// veltra's kind of screen: a blue window filling the screen, framed, with text.
VideoScreen window_screen() {
    VideoScreen s;
    for (auto& row : s.cells)
        for (auto& cell : row) cell = VideoCell{' ', 0x17};
    // One corner, 78 lines and one corner make the 80 columns of the row.
    put_text(s, 0, 0, "\xC9" + std::string(78, '\xCD') + "\xBB", 0x1F);
    for (int r = 1; r < 24; ++r) {
        s.cells[r][0] = VideoCell{0xBA, 0x1F};
        s.cells[r][79] = VideoCell{0xBA, 0x1F};
    }
    put_text(s, 24, 0, "\xC8" + std::string(78, '\xCD') + "\xBC", 0x1F);
    put_text(s, 2, 16, "EIA-274D CNC/NC Script File Stripping Utility", 0x17);
    put_text(s, 8, 11, "<S>ource (CNC script) file name:  part.nc", 0x17);
    // The shading starts where the text before it ends: 11 + 41 characters = 52. Together they
    // fill 58 columns, the number the erasing test blanks.
    put_text(s, 8, 52, std::string(17, '\xB0'), 0x17);
    s.cursor_row = 21;
    s.cursor_col = 70;
    return s;
}
}  // namespace

// Frame after frame, whatever the terminal can do, it ends up showing the model:
// renditions switched on and off, runs of blanks erased, cells skipped over.
TEST(Render, EveryFrameLeavesTheModelOnTheTerminal) {
    const CapsCase cases[] = {
        {"16 colours, bce", 16, true, true, false},
        {"256 colours, no bce", 256, false, true, false},
        {"8 colours, bce", 8, true, true, false},
        {"monochrome", 0, true, true, false},
        {"16 colours, bce, no erasing or motion but cup", 16, true, true, true},
        {"8 colours, no bce, ASCII", 8, false, false, false},
    };
    for (const CapsCase& c : cases) {
        SCOPED_TRACE(c.name);
        RenderCaps caps = caps_of(c);
        // The emulator must erase the way the capabilities claim, or the renderer would be judged
        // against a different terminal.
        TermEmulator term(VIDEO_ROWS, VIDEO_COLS, c.bce);
        RenderFront front;
        VideoScreen s = window_screen();
        term.feed(frame(front, s, caps));
        expect_shows(term, s, caps);

        // A warning window over the menu (red on grey, a blinking title), then gone.
        VideoScreen menu = s;
        for (int r = 18; r < 23; ++r)
            for (int col = 9; col < 71; ++col) s.cells[r][col] = VideoCell{' ', 0x74};
        // 0xF4 is the window's 0x74 with the blink bit, so blink has to be switched on for the
        // title and off again after it.
        put_text(s, 18, 35, " WARNING ", 0xF4);
        put_text(s, 20, 12, "Source file nosuch.nc does not exist.", 0x74);
        term.feed(frame(front, s, caps));
        expect_shows(term, s, caps);
        // Closing the window is just another frame: the front still holds the warning, and every
        // cell it covered has to be sent again from the saved menu.
        term.feed(frame(front, menu, caps));
        expect_shows(term, menu, caps);

        // Changes of every kind, from a fixed seed: text, blanks, attributes.
        s = menu;
        const uint8_t attrs[] = {0x07, 0x17, 0x1F, 0x70, 0x74, 0xF4, 0x0F, 0x87, 0x30};
        // The repeated blanks, and code 0 which shows as one, make runs worth erasing likely.
        const uint8_t chars[] = {' ', ' ', ' ', 'a', 'Z', 0xCD, 0xB0, 0x00, 0x1B};
        unsigned seed = 12345;
        // A small generator of its own gives the same changes wherever unsigned has 32 bits. The
        // high bits are used because the low ones of such a generator repeat after a few steps.
        auto next = [&seed](unsigned n) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) % n;
        };
        // All rounds go through one front and one terminal, so a wrong belief about the pen or
        // cursor left by one frame can show up in a later one.
        for (int round = 0; round < 40; ++round) {
            int r = int(next(VIDEO_ROWS)), col = int(next(VIDEO_COLS)), len = int(next(40)) + 1;
            uint8_t attr = attrs[next(sizeof attrs)];
            // Half of the rounds fill the run with a single character, the other half draw a new
            // one for each cell.
            bool same_char = next(2) == 0;
            uint8_t ch = chars[next(sizeof chars)];
            // A run stops at the row's end: from column 70 with length 40 only ten cells change.
            for (int x = col; x < std::min(VIDEO_COLS, col + len); ++x)
                s.cells[r][x] = VideoCell{same_char ? ch : chars[next(sizeof chars)], attr};
            s.cursor_row = int(next(VIDEO_ROWS));
            s.cursor_col = int(next(VIDEO_COLS));
            term.feed(frame(front, s, caps));
            expect_shows(term, s, caps);
        }
    }
}

// The bytes a change costs: an attribute that changes is sent alone, blanks are erased.
TEST(Render, SendsOnlyTheAttributeThatChangesAndErasesBlanks) {
    RenderCaps caps = caps_with(16);
    caps.bce = true;
    RenderFront front;
    VideoScreen s = window_screen();
    std::string full = frame(front, s, caps);
    // The blue window is the clear's own background: its blanks are never written.
    EXPECT_EQ(full.find("          "), std::string::npos);
    // The glyphs alone need 755 bytes: 480 for the top and bottom lines, 138 for the sides, 51 for
    // the shading and 86 for text. That leaves 445 for motions and attributes, far too few to
    // write the blanks as well.
    EXPECT_LT(full.size(), 1200u);

    s.cells[10][20] = VideoCell{'A', 0x1F};  // bright white on blue
    s.cells[10][21] = VideoCell{'B', 0x1E};  // yellow on blue: only the foreground changes
    std::string change = frame(front, s, caps);
    // A reset would also drop the blue background, which would then have to be sent again.
    EXPECT_EQ(change.find(caps.sgr0), std::string::npos);
    EXPECT_NE(change.find("A" + caps.setaf(11) + "B"), std::string::npos);

    // Covers the 41 characters of text and the 17 shaded cells. Written as spaces they would take
    // 58 bytes, over the limit of 40 below.
    put_text(s, 8, 11, std::string(58, ' '), 0x17);  // the row's text blanked
    std::string blanked = frame(front, s, caps);
    EXPECT_EQ(blanked.find("    "), std::string::npos);
    EXPECT_LT(blanked.size(), 40u);
}

TEST(Cp437, TableHasOneDistinctGlyphPerCode) {
    std::set<std::string> seen;
    // The counter is an int because a uint8_t would wrap to 0 and never reach 256.
    for (int ch = 0; ch < 256; ++ch) {
        SCOPED_TRACE(ch);
        const char* glyph = cp437_utf8(uint8_t(ch));
        ASSERT_NE(glyph, nullptr);
        std::string g = glyph;
        ASSERT_FALSE(g.empty());
        unsigned char lead = static_cast<unsigned char>(g[0]);
        // The first byte tells the length of a UTF-8 character: 0xE2, which opens the box glyphs,
        // gives 3. A longer string would move the terminal's cursor further than one cell.
        size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        EXPECT_EQ(g.size(), len);  // exactly one character
        if (ch >= 0x20 && ch < 0x7F) {
            EXPECT_EQ(g, std::string(1, char(ch)));
        }
        // Code 0 is left out because it shows as a blank, just as 0x20 does.
        if (ch != 0) {
            EXPECT_TRUE(seen.insert(g).second);
        }
        EXPECT_GE(static_cast<unsigned char>(cp437_ascii(uint8_t(ch))), 0x20);
        EXPECT_LT(static_cast<unsigned char>(cp437_ascii(uint8_t(ch))), 0x7F);
    }
    EXPECT_STREQ(cp437_utf8(0xB0), "░");
    EXPECT_STREQ(cp437_utf8(0xC9), "╔");
    EXPECT_STREQ(cp437_utf8(0xDB), "█");
}

TEST(Render, HiddenCursorStaysHiddenAndReturnsWhereItIs) {
    VideoScreen s = boxed_screen();
    RenderFront front;
    RenderCaps caps = caps_with(8);
    // Only brings the front up to date; its bytes don't matter here.
    frame(front, s, caps);
    s.cursor_visible = false;
    std::string hide = frame(front, s, caps);
    EXPECT_NE(hide.find(caps.civis), std::string::npos);
    EXPECT_EQ(hide.find(caps.cnorm), std::string::npos);
    s.cells[3][3] = VideoCell{'x', 0x07};
    std::string draw = frame(front, s, caps);
    EXPECT_EQ(draw.find(caps.cnorm), std::string::npos);  // drawing doesn't show it
    s.cursor_visible = true;
    std::string show = frame(front, s, caps);
    EXPECT_NE(show.find(caps.cnorm), std::string::npos);
    // Drawing the x left the terminal's cursor elsewhere, so showing it has to come with a move to
    // its place in the model.
    EXPECT_NE(show.find(caps.cup(1, 2)), std::string::npos);
}

TEST(Render, NothingToSendWhileTheHiddenCursorWaits) {
    VideoScreen s = boxed_screen();
    RenderFront front;
    RenderCaps caps = caps_with(8);
    s.cursor_visible = false;
    frame(front, s, caps);
    // While hidden, the cursor may stay wherever drawing left it. Chasing the model's position
    // would send a move with every idle frame.
    EXPECT_EQ(frame(front, s, caps), "");
}

TEST(Cp437, Utf8SequencesTakenAsOneCharacter) {
    struct Case {
        const char* bytes;
        size_t len;    // 0: not a sequence, the byte is a CP437 code
        uint8_t code;  // when len > 0
    } const cases[] = {
        {"\xC3\xA9", 2, 0x82},           // é
        {"\xE2\x95\x94", 3, 0xC9},       // ╔
        {"\xC2\xA0", 2, 0xFF},           // no-break space
        {"\xE2\x82\xAC", 3, '?'},        // € is not in CP437
        {"\xF0\x9F\x98\x80", 4, '?'},    // nor are emoji
        {"\xE2\x98\xBA", 3, '?'},        // ☺ is not taken back to the control code 0x01
        {"\xC3", 0, 0},                  // cut short
        {"\xC9\xCD", 0, 0},              // CP437 text: ╔═
        {"\xB0", 0, 0},                  // ░
        {"\xC0\xAF", 0, 0},              // overlong
        {"\xED\xA0\x80", 0, 0},          // surrogate
        {"A", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        uint8_t code = 0;
        EXPECT_EQ(cp437_take_utf8(c.bytes, std::strlen(c.bytes), code), c.len);
        // When no sequence is taken, the code isn't part of the result and goes unchecked.
        if (c.len) {
            EXPECT_EQ(code, c.code);
        }
    }
}

TEST(Cp437, NamesShowInTheirCp437Characters) {
    EXPECT_EQ(cp437_from_utf8("p\xC3\xA9.nc"), "p\x82.nc");        // pé.nc
    EXPECT_EQ(cp437_from_utf8("\xE2\x82\xAC\xC3\x9F"), "?\xE1");  // € ß
    // 0xE9 opens a three-byte sequence, but the '.' after it can't continue one, so the byte
    // becomes '?'. Stray bytes are not read as CP437 here, unlike in cp437_terminal_text.
    EXPECT_EQ(cp437_from_utf8("caf\xE9.nc"), "caf?.nc");            // Latin-1 bytes
    // ESC is kept, so the result is codes for screen cells and not text to write to a terminal.
    EXPECT_EQ(cp437_from_utf8("a\x1B" "b"), "a\x1B" "b");            // shown as ←
}

// Bell, backspace, tab, CR and LF pass through and keep their effect. ESC and 0x9B, either of
// which can open a control sequence, become a glyph or '?', and the rest of the sequence is then
// plain text.
TEST(Cp437, TerminalTextHasNoControlSequences) {
    struct Case {
        std::string text;
        bool utf8;
        std::string shown;
    } const cases[] = {
        {"x\x1b]2;OWNED\a.nc\r\n", true, "x←]2;OWNED\a.nc\r\n"},
        {"x\x1b]2;OWNED\a.nc\r\n", false, "x?]2;OWNED\a.nc\r\n"},
        {"p\xC3\xA9.nc\t\b", true, "pé.nc\t\b"},
        {"p\xC3\xA9.nc", false, "p?.nc"},
        {"\x9B" "2J\x7F", true, "¢2J⌂"},  // the 8-bit CSI is a CP437 character
        {"\x9B" "2J\x7F", false, "?2J?"},
        {std::string("a\0b", 3), true, "a b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        std::string out;
        // The length is passed along because one text has a zero byte inside, where a C string
        // would end.
        cp437_terminal_text(c.text.data(), c.text.size(), c.utf8, out);
        EXPECT_EQ(out, c.shown);
    }
}
