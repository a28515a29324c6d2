// The program reader: the pieces it hands out for the programs shops write, the
// faults both tools once had (each case a text that was misread), and that the
// pieces are always the file's bytes, in every detail and across block boundaries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include "pc/dos/dosfile.h"
#include "program/byte_class.h"
#include "program/program_reader.h"
#include "tests/support/temp_files.h"
#include "tests/support/quiet_signals.h"

namespace {

using program::Comment;
using program::Detail;
using program::Kind;
using program::Piece;
using program::ProgramReader;
using program::ReadOptions;

// A piece as a short word: what it is and, where it says something, its bytes.
std::string describe(const Piece& p) {
    std::string bytes(p.text(), p.size);
    switch (p.kind) {
    case Kind::Head: return "head";
    case Kind::Open: return p.size ? "open" : "open()";
    case Kind::Text: return "'" + bytes + "'";
    case Kind::Tab: return "tab";
    case Kind::LineEnd: return p.comment == Comment::Brace ? "lf{" : p.comment == Comment::Dollar ? "lf$" : "lf";
    case Kind::Comment: return "c" + std::string(1, "-{($"[int(p.comment)]) + "'" + bytes + "'";
    case Kind::Block:
        if (p.numbered) return "N=" + std::to_string(p.number) + (p.blank_after ? "_" : "");
        return std::string(p.program_start ? "prog:" : "block:") + char(p.first);
    case Kind::Word: return "w:" + bytes.substr(0, p.letters) + "=" + bytes.substr(p.letters);
    case Kind::Close: return p.size ? "close" : "close()";
    case Kind::Tail: return "tail";
    case Kind::End:
        return std::string("end:") + "HBT"[int(p.region)] + (p.comment == Comment::Brace ? "{" : "");
    case Kind::Failed: return "failed";
    }
    return "?";
}

struct Read {
    std::string pieces;  // described, blank-separated
    std::string bytes;   // the pieces' bytes put together
    std::string rest;    // what follows a Ctrl-Z
    int error = 0;
};

Read read_path(const std::string& path, ReadOptions options, bool with_text = true) {
    DosReader in{quiet_signals()};
    EXPECT_TRUE(in.open(path.c_str())) << path;
    ProgramReader reader(in, options);
    Read r;
    for (;;) {
        const Piece& p = reader.next();
        r.bytes.append(p.text(), p.size);
        if (with_text && p.kind != Kind::Head && p.kind != Kind::Tail) r.pieces += (r.pieces.empty() ? "" : " ") + describe(p);
        if (p.kind == Kind::End || p.kind == Kind::Failed) break;
    }
    const uint8_t* data;
    size_t n;
    while (reader.rest(data, n)) r.rest.append(reinterpret_cast<const char*>(data), n);
    r.error = reader.error();
    return r;
}

Read read_text(const std::string& text, ReadOptions options, bool with_text = true) {
    TempDir dir;
    write_file(dir.file("p.nc"), text);
    return read_path(dir.file("p.nc"), options, with_text);
}

struct Case {
    const char* what;
    std::string text;
    Detail detail;
    std::string pieces;
};

const Detail S = Detail::Spans, B = Detail::Blocks, W = Detail::Words;

TEST(ProgramReader, ReadsWhatShopsWrite) {
    const std::string long_comment = "$" + std::string(140, 'B') + " N77 %";
    const Case cases[] = {
        {"a ( ) comment with a % in it ends nothing", "%\nO0010 (FEED OVERRIDE 50% ON FIRST PASS)\nN10 X1\n%\n", B,
         "open lf prog:O 'O0010 ' c('(FEED OVERRIDE 50% ON FIRST PASS)' lf N=10_ ' X1\n' close"},
        {"a $ comment longer than 127 hides its whole line", "%\n" + long_comment + "\nN9\n%", B,
         "open lf c$'" + long_comment + "' lf$ N=9 lf close"},
        {"a { in a $ comment opens nothing", "%\nN7 X1 $ clamp {left side\nN9 X2\nN11 X3\nN13 {spot} X4\n%", B,
         "open lf N=7_ ' X1 ' c$'$ clamp {left side' lf$ N=9_ ' X2\n' N=11_ ' X3\n' N=13_ ' ' c{'{spot}' ' X4\n' "
         "close"},
        {"a GOTO in a $ comment is no word", "%\nN20 X1 $ was GOTO 10\n%", W,
         "open lf N=20_ ' ' w:X=1 ' ' c$'$ was GOTO 10' lf$ close"},
        {"a % near column 127 of a long line ends the body", "%\nN1 " + std::string(124, 'X') + "%N2\n", B,
         "open lf N=1_ ' " + std::string(124, 'X') + "' close"},
        {"programs in one file", "%\nO0100\nN10 M98 P0200\nM30\n:0200\nN10 M99\n%\n", W,
         "open lf prog:O w:O=0100 lf N=10_ ' ' w:M=98 ' ' w:P=0200 lf block:M w:M=30 lf prog:: w::=0200 lf N=10_ ' ' "
         "w:M=99 lf close"},
        {"old numbers are read to their last digit", "%\nN99999999999 X1\nN-99999999999999999999999\n%", B,
         "open lf N=99999999999_ ' X1\n' N=-9223372036854775807 lf close"},
        {"a Ctrl-Z ends the text", "%\nN5\n\x1a%\nN6\n", B, "open lf N=5 lf end:B"},
        {"no % at all is all head", "N10 X1\n", B, "end:H"},
        {"an unclosed { runs to the end", "%\nN1 {a\nN2\n", B, "open lf N=1_ ' ' c{'{a' lf{ c{'N2' lf{ end:B{"},
        {"$ in { } hides a } on its line", "%{a $ } b\nN5 } X%", B, "open c{'{a $ } b' lf{ c{'N5 }' ' ' block:X 'X' close"},
        {"( ) ends at its line end", "%(a {\nN5%", B, "open c('(a {' lf N=5 close"},
        {"block starts: blanks, tabs, block delete, comments", "%\n \t/2 (a) N5 X\n/N6\n%", B,
         "open lf ' ' tab '/2 ' c('(a)' ' ' N=5_ ' X\n' '/' N=6 lf close"},
        {"only a block's first word is its number", "%\nX1 N5\nG97 spindle\n%", B,
         "open lf block:X 'X1 N5\n' block:G 'G97 spindle\n' close"},
        {"words: letters, blanks, brackets, an unclosed bracket", "%\nIF [#1 GT 2] GOTO 10\nP[#2+1]Q #3\nG[#1 X5\n%",
         W,
         "open lf block:I w:IF= [#1 GT 2] ' ' w:GOTO= 10 lf block:P w:P=[#2+1] w:Q= #3 lf block:G w:G=[#1 ' ' w:X=5 "
         "lf close"},
        {"CR LF and a lone CR", "%\r\nN5 a\rb\r\n%", B, "open lf N=5_ ' a\rb\r\n' close"},
        {"a tab is a piece of its own", "%\nN5\tX1\t(a\tb)\n%", S, "open lf 'N5' tab 'X1' tab c('(a\tb)' lf close"},
        {"spans run on over CR LF, not over a bare LF", "%\r\nN5 X\r\nN6\nN7\r\n%", S,
         "open lf 'N5 X\r\nN6' lf 'N7\r\n' close"},
        {"text before the first % means nothing", "{ $ (\n%%", S, "open close"},
    };
    for (const Case& c : cases) {
        Read r = read_text(c.text, {c.detail, false});
        EXPECT_EQ(r.pieces, c.pieces + (c.pieces.find("end:") == std::string::npos ? " end:T" : "")) << c.what;
        EXPECT_EQ(r.bytes, c.text.substr(0, c.text.find('\x1a'))) << c.what;
    }
}

// Words with word_lines: a line without one of them is read as by blocks, from its
// block's start to its end; a line with one (anywhere, a comment too), a line that
// runs on in a { } comment and the text after it are read by words.
TEST(ProgramReader, LinesWithoutWordLinesReadAsBlocks) {
    const program::ByteSet asked{'G', 'P'}, lines{'P', 'p', ':'};
    const Case cases[] = {
        {"plain lines and a line with a P", "%\r\nN10 G01 X1\r\nN20 M99 P10\r\nG02 Y2\r\n%", W,
         "open lf N=10_ ' G01 X1\r\n' N=20_ ' M99 ' w:P=10 lf block:G 'G02 Y2\r\n' close"},
        {"comments, tabs and a % on a plain line", "%\nN1 G1\t(a) $ b\nN2 G2 {c} X%\n", W,
         "open lf N=1_ ' G1' tab c('(a)' ' ' c$'$ b' lf$ N=2_ ' G2 ' c{'{c}' ' X' close"},
        {"a p in a comment is none, a ':' starts a program", "%\nG1 (p)\nG3 P1 (a)\n:0100 G2\n%", W,
         "open lf block:G 'G1 ' c('(p)' lf block:G w:G=3 ' ' w:P=1 ' ' c('(a)' lf prog:: w::=0100 ' ' w:G=2 lf "
         "close"},
        {"a { } comment that runs on: the line after it by words", "%\nN1 G1 {a\nb} G2\nN3 G3\n%", W,
         "open lf N=1_ ' G1 ' c{'{a' lf{ c{'b}' ' ' w:G=2 lf N=3_ ' G3\n' close"},
        {"the last line without its line end", "%\nN1 G1", W, "open lf N=1_ ' ' w:G=1 end:B"},
    };
    for (const Case& c : cases) {
        ReadOptions how{c.detail, false, &asked};
        how.word_lines = &lines;
        Read r = read_text(c.text, how);
        EXPECT_EQ(r.pieces, c.pieces + (c.pieces.find("end:") == std::string::npos ? " end:T" : "")) << c.what;
        EXPECT_EQ(r.bytes, c.text) << c.what;
    }
}

// An N word's number, read eight digits at a time: as read one digit at a time, to
// its last digit and saturating, whatever follows it and wherever the bytes end.
TEST(ProgramReader, NWordsReadAsDigitByDigit) {
    std::mt19937 rng(17);
    for (int n = 0; n < 20000; ++n) {
        std::string word = "N";
        word += std::string(rng() % 3, " \t"[rng() % 2]);
        if (rng() % 3 == 0) word += "+-"[rng() % 2];
        size_t digits = rng() % 4 ? rng() % 10 : rng() % 25;
        for (size_t k = 0; k < digits; ++k) word += char('0' + (n % 7 == 0 ? 9 : rng() % 10));
        word += std::string(rng() % 10, "X.9/ :\xff\xfa"[rng() % 9]);
        const auto* b = reinterpret_cast<const uint8_t*>(word.data());
        const size_t size = rng() % 2 ? word.size() : rng() % (word.size() + 1);
        if (size == 0) continue;
        size_t k = program::n_word_digits(b, size), first = k;
        int64_t want = 0;
        for (; k < size && b[k] >= '0' && b[k] <= '9'; ++k)
            want = want > (INT64_MAX - (b[k] - '0')) / 10 ? INT64_MAX : want * 10 + (b[k] - '0');
        if (b[first - 1] == '-') want = -want;
        program::NWord got = program::read_n_word(b, size);
        ASSERT_EQ(got.size, k) << ::testing::PrintToString(word.substr(0, size));
        ASSERT_EQ(got.has_digits, k > first) << ::testing::PrintToString(word.substr(0, size));
        ASSERT_EQ(got.number, want) << ::testing::PrintToString(word.substr(0, size));
    }
}

TEST(ProgramReader, CtrlZLeavesTheRestToCopy) {
    Read r = read_text("%\nN5\n\x1a%\nN6\n", {Detail::Blocks, false});
    EXPECT_EQ(r.rest, "\x1a%\nN6\n");
    std::string big = "%\n" + std::string(70000, 'x') + "\x1a" + std::string(200000, 'y');
    r = read_text(big, {Detail::Spans, false}, false);
    EXPECT_EQ(r.bytes + r.rest, big);
}

TEST(ProgramReader, WholeFileMakesATextWithoutPercentTheBody) {
    Read r = read_text("N10 X1\nN20 (50)\n", {Detail::Blocks, true});
    EXPECT_EQ(r.pieces, "open() N=10_ ' X1\n' N=20_ ' ' c('(50)' lf close() end:T");
    // A text that has a '%' is read as always; one after a Ctrl-Z is no '%' of the text.
    EXPECT_EQ(read_text("N1\n%\nN2\n%\n", {Detail::Blocks, true}).pieces, "open lf N=2 lf close end:T");
    EXPECT_EQ(read_text("N1\n\x1a%\n", {Detail::Blocks, true}).pieces, "open() N=1 lf close() end:T");
    // An unclosed { is still an unclosed {.
    EXPECT_EQ(read_text("N1 {a\n", {Detail::Blocks, true}).pieces, "open() N=1_ ' ' c{'{a' lf{ end:B{");
}

TEST(ProgramReader, AReadErrorIsNoEndOfText) {
    // Reading /proc/self/mem at its start fails with EIO.
    Read r = read_path("/proc/self/mem", {Detail::Spans, false});
    EXPECT_EQ(r.pieces, "failed");
    EXPECT_EQ(r.error, EIO);
}

// Random programs across the reader's blocks (64 KiB here): the pieces are the text's bytes
// in every detail, and all details agree where the body and its comments end.
TEST(ProgramReader, PiecesAreTheBytesInEveryDetail) {
    const std::string alphabet = "%{}()$[]\t\n\r\r\n :/NnOGgMPpQXx019#-";
    std::mt19937 rng(7);
    for (size_t lead : {size_t(0), size_t(65536 - 40), size_t(131072 - 7)}) {
        for (int n = 0; n < 300; ++n) {
            std::string text = "%" + std::string(lead, 'X');
            size_t len = rng() % 120;
            for (size_t k = 0; k < len; ++k) text += alphabet[rng() % alphabet.size()];
            std::string structure[6], words[2];
            const program::ByteSet asked{'G', 'P'}, lines{'P', ':'};
            // Spans, Blocks, Words, Words of G and P, Spans with tabs, Words of G and P
            // on the lines with a P or ':'.
            for (int d : {0, 1, 2, 3, 4, 5}) {
                TempDir dir;
                write_file(dir.file("p"), text);
                DosReader in{quiet_signals(), 64 * 1024};
                ASSERT_TRUE(in.open(dir.file("p").c_str()));
                ReadOptions how{d == 3 || d == 5 ? W : d == 4 ? S : Detail(d), false, d == 3 || d == 5 ? &asked : nullptr};
                how.tabs_in_text = d == 4;
                if (d == 5) how.word_lines = &lines;
                ProgramReader reader(in, how);
                std::string bytes;
                for (;;) {
                    const Piece& p = reader.next();
                    if (d == 4 && p.kind == Kind::Text) {
                        ASSERT_EQ(p.tabs, std::count(p.data, p.data + p.size, '\t')) << bytes.size();
                    }
                    ASSERT_FALSE(d == 4 && p.kind == Kind::Tab);
                    if (p.kind == Kind::Word && (d == 2 || d == 3) && asked.has(p.first))
                        words[d - 2] += describe(p) + "@" + std::to_string(bytes.size()) + " ";
                    if (p.kind == Kind::Close || p.kind == Kind::End || p.kind == Kind::LineEnd ||
                        (p.kind == Kind::Comment && p.opens))
                        structure[d] += describe(p).substr(0, 4) + "@" + std::to_string(bytes.size()) + " ";
                    // Line ends inside texts, where each stands.
                    for (size_t i = 0; p.kind == Kind::Text && i < p.size; ++i)
                        if (p.data[i] == '\n')
                            structure[d] += "lf@" + std::to_string(bytes.size() + i - (i && p.data[i - 1] == '\r')) + " ";
                    bytes.append(p.text(), p.size);
                    if (p.kind == Kind::End) break;
                }
                ASSERT_EQ(bytes, text) << d;
            }
            ASSERT_EQ(structure[1], structure[0]) << ::testing::PrintToString(text.substr(lead));
            ASSERT_EQ(structure[2], structure[0]) << ::testing::PrintToString(text.substr(lead));
            ASSERT_EQ(structure[3], structure[0]) << ::testing::PrintToString(text.substr(lead));
            ASSERT_EQ(structure[4], structure[0]) << ::testing::PrintToString(text.substr(lead));
            ASSERT_EQ(structure[5], structure[0]) << ::testing::PrintToString(text.substr(lead));
            ASSERT_EQ(words[1], words[0]) << ::testing::PrintToString(text.substr(lead, 60));
        }
    }
}

// Plain lines taken as bytes leave the reading where their pieces would have: the
// pieces after them are the same pieces (bytes, kind, line), and the lines taken are
// whole lines holding no piece that starts a comment that runs on or ends the body.
TEST(ProgramReader, PlainLinesLeaveTheReadingWhereTheirPiecesWould) {
    const std::string alphabet = "%{}()$[]\t\n\r\r\n\n\n\n :/NnOGgMPpQXx019#-";
    std::mt19937 rng(11);
    for (size_t lead : {size_t(0), size_t(65536 - 60), size_t(131072 - 9)}) {
        for (int n = 0; n < 300; ++n) {
            std::string text = "%\n";
            while (text.size() < lead) text += "N10 X1 (a) $ b\r\n";
            size_t len = rng() % 200;
            for (size_t k = 0; k < len; ++k) text += alphabet[rng() % alphabet.size()];
            TempDir dir;
            write_file(dir.file("p"), text);
            for (Detail d : {B, W}) {
                // Every piece as it starts: offset, kind, line, bytes.
                auto read = [&](bool take_plain, std::string& bytes) {
                    DosReader in{quiet_signals(), 64 * 1024};  // the leads sit at its block edges
                    EXPECT_TRUE(in.open(dir.file("p").c_str()));
                    ProgramReader reader(in, {d, true});
                    std::vector<std::string> pieces;
                    for (;;) {
                        const uint8_t* data;
                        size_t size;
                        if (take_plain && reader.plain_lines(data, size)) {
                            std::string run(reinterpret_cast<const char*>(data), size);
                            size_t whole = run.rfind('\n') + 1;
                            EXPECT_NE(whole, 0u);
                            bytes += run.substr(0, whole);
                            reader.skip_lines(whole);
                            pieces.push_back("skip@" + std::to_string(reader.offset()));
                            continue;
                        }
                        uint64_t at = reader.offset();
                        const Piece& p = reader.next();
                        bytes.append(p.text(), p.size);
                        // Where a text, a comment or the tail is cut depends on the blocks
                        // read (by blocks, a line end may go with its text); where the others
                        // start does not.
                        std::string what = p.kind == Kind::Comment ? describe(p).substr(0, 2) : describe(p);
                        bool cut = p.kind == Kind::Text || p.kind == Kind::Tail || p.kind == Kind::Tab ||
                                   (d == B && what == "lf");
                        if (!cut && (p.kind != Kind::Comment || p.opens))
                            pieces.push_back(std::to_string(at) + ":" + what + "@" + std::to_string(p.line));
                        if (p.kind == Kind::End) break;
                    }
                    return pieces;
                };
                std::string all, taken;
                std::vector<std::string> every = read(false, all), some = read(true, taken);
                ASSERT_EQ(taken, text);
                // Each piece read after a skip is the piece the full reading has there.
                size_t i = 0;
                for (const std::string& piece : some) {
                    if (piece.rfind("skip@", 0) == 0) {
                        const uint64_t to = std::stoull(piece.substr(5));
                        for (; i < every.size() && std::stoull(every[i]) < to; ++i) {
                            // A piece passed over is no line end in a { } comment, ends nothing.
                            ASSERT_EQ(every[i].find(":lf{"), std::string::npos) << every[i];
                            ASSERT_EQ(every[i].find(":close"), std::string::npos) << every[i];
                        }
                        continue;
                    }
                    ASSERT_LT(i, every.size()) << piece;
                    ASSERT_EQ(piece, every[i]) << ::testing::PrintToString(text.substr(lead));
                    ++i;
                }
            }
        }
    }
}

// Lines taken whole are what their pieces would be: a numbered Block of the same N word
// at the same place and line, then only texts, tabs and comments through the line's
// end, and the reading goes on with the same pieces after them.
TEST(ProgramReader, WholeLinesAreTheirPieces) {
    const std::vector<std::string> bits = {"N10", "n7", "N 12", "N-3", "N", "N123456789012", " G01", " X1.5",
                                           "\t", " (a)", "(b", " )", "}", " {c}", "{d", "{e $ }", " $ f", "$",
                                           "%", " P5", "o", ":", "\r", "\r\n", "\n", "\n", "\r\n", "/1 "};
    const program::ByteSet asked{'G', 'P', 'O'}, lines{'P', 'p', 'O', 'o', ':'};
    std::mt19937 rng(19);
    size_t taken = 0;
    for (size_t lead : {size_t(0), size_t(65536 - 300), size_t(131072 - 280)}) {
        for (int n = 0; n < (lead ? 60 : 400); ++n) {
            std::string text = "%\n";
            while (text.size() < lead) text += "N10 X1 (a) $ b\r\n";
            for (int k = 0, len = int(rng() % 80); k < len; ++k) text += bits[rng() % bits.size()];
            // (A line is taken whole only with a few hundred bytes after it in the block.)
            text += "\n(" + std::string(300, 'x') + ")\n";
            TempDir dir;
            write_file(dir.file("p"), text);
            for (bool words : {false, true}) {
                ReadOptions how{words ? W : B, false, words ? &asked : nullptr};
                if (words) how.word_lines = &lines;
                // offset:piece@line, or offset:whole:N word@line:size.
                auto read = [&](bool whole) {
                    DosReader in{quiet_signals()};
                    EXPECT_TRUE(in.open(dir.file("p").c_str()));
                    ProgramReader reader(in, how);
                    std::vector<std::pair<uint64_t, std::string>> pieces;
                    program::WholeLine line;
                    for (;;) {
                        uint64_t at = reader.offset();
                        if (whole && reader.whole_line(line)) {
                            EXPECT_EQ(reader.offset(), at + line.size);
                            EXPECT_EQ(line.data[line.size - 1], '\n');
                            std::string n_word = "N=" + std::to_string(line.has_digits ? line.number : 0) +
                                                 (line.blank_after ? "_" : "");
                            pieces.push_back({at, "whole:" + n_word + "@" + std::to_string(line.line) + ":" +
                                                      std::to_string(line.size) + ":" +
                                                      std::string(line.text(), line.n_size)});
                            continue;
                        }
                        const Piece& p = reader.next();
                        std::string what = describe(p) + "@" + std::to_string(p.line);
                        if (p.kind == Kind::Block && p.numbered)
                            what = "N=" + std::to_string(p.has_digits ? p.number : 0) + (p.blank_after ? "_" : "") +
                                   "@" + std::to_string(p.line) + ":" + std::string(p.text(), p.size);
                        pieces.push_back({at, what});
                        if (p.kind == Kind::End) break;
                    }
                    return pieces;
                };
                auto every = read(false), some = read(true);
                size_t i = 0;
                for (const auto& [at, what] : some) {
                    ASSERT_LT(i, every.size());
                    ASSERT_EQ(every[i].first, at) << what;
                    if (what.rfind("whole:", 0) != 0) {
                        ASSERT_EQ(every[i].second, what) << ::testing::PrintToString(text.substr(lead));
                        ++i;
                        continue;
                    }
                    ++taken;
                    // The Block: the same N word, line and bytes.
                    const std::string block = what.substr(6);
                    const size_t size = std::stoul(block.substr(block.find(':', block.find('@')) + 1));
                    const std::string n_word = block.substr(0, block.find(':', block.find('@'))) +
                                               block.substr(block.find(':', block.find(':', block.find('@')) + 1));
                    ASSERT_EQ(every[i].second, n_word) << ::testing::PrintToString(text.substr(lead));
                    // Then texts, tabs, comments, ending with the line's end.
                    std::string last;
                    for (++i; i < every.size() && every[i].first < at + size; ++i) {
                        const std::string& piece = every[i].second;
                        ASSERT_TRUE(piece[0] == '\'' || piece.rfind("tab", 0) == 0 || piece.rfind("c(", 0) == 0 ||
                                    piece.rfind("c{", 0) == 0 || piece.rfind("c$", 0) == 0 ||
                                    piece.rfind("lf@", 0) == 0 || piece.rfind("lf$", 0) == 0)
                            << piece << " in " << ::testing::PrintToString(text.substr(lead));
                        last = piece;
                    }
                    ASSERT_TRUE(i == every.size() || every[i].first == at + size) << what;
                    ASSERT_TRUE(last.rfind("lf", 0) == 0 || last.find("\n'@") != std::string::npos) << last;
                }
                ASSERT_EQ(i, every.size());
            }
        }
    }
    EXPECT_GT(taken, 1000u);  // (the lines of the lead-ins aside, the random ones were taken too)
}

TEST(ByteClass, EveryWayFindsTheSameByte) {
    program::ByteSet set{'\n', '%', '$', '{', '(', '\t'};
    set.add_letters();
    program::ByteSet past_tabs{'\n', '%', '$', '{', '('};
    past_tabs.add_letters();
    std::mt19937 rng(3);
    std::vector<program::Scan> ways = {program::Scan::Scalar};
    if (program::best_scan() != program::Scan::Scalar) ways.push_back(program::Scan::Ssse3);
    if (program::best_scan() == program::Scan::Avx2) ways.push_back(program::Scan::Avx2);
    for (int n = 0; n < 4000; ++n) {
        std::vector<uint8_t> bytes(rng() % 140);
        for (uint8_t& b : bytes) b = rng() % 4 ? uint8_t('0' + rng() % 10) : "\r\n\r\n%\t"[rng() % 6];
        if (n % 2 && !bytes.empty()) bytes[rng() % bytes.size()] = uint8_t(rng());
        const uint8_t *begin = bytes.data(), *end = begin + bytes.size();
        const uint8_t* want = begin;
        while (want < end && !set.has(*want)) ++want;
        // Past CR LF (in a set without the tab): the first byte of the set that is no CR
        // LF pair's LF, and the pairs and tabs before it.
        const uint8_t* want_past = begin;
        uint32_t want_lines = 0, want_tabs = 0;
        for (; want_past < end; ++want_past) {
            bool pair = *want_past == '\n' && want_past > begin && want_past[-1] == '\r';
            if (past_tabs.has(*want_past) && !pair) break;
            want_lines += pair;
            want_tabs += *want_past == '\t';
        }
        for (program::Scan way : ways) {
            ASSERT_EQ(program::find_first(set, begin, end, way), want) << int(way);
            program::Passed passed{5, 7};
            ASSERT_EQ(program::find_past_cr_lf(past_tabs, begin, end, passed, way), want_past) << int(way);
            ASSERT_EQ(passed.lines, 5 + want_lines) << int(way);
            ASSERT_EQ(passed.tabs, 7 + want_tabs) << int(way);
            ASSERT_EQ(program::find_first_way(way)(set, begin, end), want) << int(way);
            if (bytes.size() >= 64) {  // 64 classified at once: a bit for each byte in the set
                uint64_t bits = 0;
                for (size_t i = 0; i < 64; ++i) bits |= uint64_t(set.has(bytes[i])) << i;
                ASSERT_EQ(program::classify_way(way)(set, begin), bits) << int(way);
            }
        }
    }
    // Bytes from 0x80 are never in a set, whatever their low nibble.
    EXPECT_FALSE(set.has(0x80 | 'a'));
}

// A line two texts share, and a run of digits: every way gives the byte-at-a-time answer.
TEST(ByteClass, SameLineAndDigitRunInEveryWay) {
    std::mt19937 rng(5);
    std::vector<program::Scan> ways = {program::Scan::Scalar};
    if (program::best_scan() != program::Scan::Scalar) ways.push_back(program::best_scan());
    for (int n = 0; n < 4000; ++n) {
        std::string a(rng() % 90, 'x'), b;
        for (char& c : a) c = "0123456789\nX."[rng() % (n % 2 ? 13 : 11)];
        b = a.substr(0, rng() % (a.size() + 1));
        if (!b.empty() && rng() % 2) b[rng() % b.size()] = 'Y';
        b += std::string(rng() % 40, '\n');
        size_t lf = a.find('\n'), want = 0;
        if (lf != std::string::npos && lf < b.size() && a.compare(0, lf + 1, b, 0, lf + 1) == 0) want = lf + 1;
        auto* pa = reinterpret_cast<const uint8_t*>(a.data());
        auto* pb = reinterpret_cast<const uint8_t*>(b.data());
        size_t digits = 0;
        while (digits < a.size() && a[digits] >= '0' && a[digits] <= '9') ++digits;
        for (program::Scan way : ways) {
            ASSERT_EQ(program::same_line(pa, a.size(), pb, b.size(), way), want) << int(way) << a << "|" << b;
        }
        ASSERT_EQ(program::digit_run(pa, pa + a.size()), digits) << a;
    }
}

}  // namespace
