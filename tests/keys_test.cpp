// Decoding terminal bytes into PC key words.
#include "pc/input/keys.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/term/cp437.h"

namespace {
namespace ks = key_scan;

KeysResult decode(const std::string& bytes, bool timed_out = false) {
    return keys_decode(keys_builtin_table(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                       timed_out);
}

// Every key of a byte string, as the keyboard would take them one after the other.
std::vector<uint16_t> decode_all(const std::string& bytes, bool timed_out = false) {
    std::vector<uint16_t> words;
    size_t at = 0;
    while (at < bytes.size()) {
        KeysResult r = decode(bytes.substr(at), timed_out);
        if (r.status == KeysStatus::NEED_MORE || r.used == 0) break;
        if (r.status == KeysStatus::KEY) words.push_back(r.word);
        at += r.used;
    }
    return words;
}

constexpr uint16_t ext(uint8_t scan) { return key_word(scan, 0); }

struct SequenceCase {
    const char* bytes;
    uint16_t word;
};

TEST(Keys, EscapeSequencesOfXtermAndLinuxConsoleGiveScanCodes) {
    const SequenceCase cases[] = {
        {"\x1b[A", ext(ks::UP)},     {"\x1bOA", ext(ks::UP)},     {"\x1b[B", ext(ks::DOWN)},
        {"\x1bOB", ext(ks::DOWN)},   {"\x1b[D", ext(ks::LEFT)},   {"\x1bOD", ext(ks::LEFT)},
        {"\x1b[C", ext(ks::RIGHT)},  {"\x1bOC", ext(ks::RIGHT)},  {"\x1b[H", ext(ks::HOME)},
        {"\x1b[1~", ext(ks::HOME)},  {"\x1b[F", ext(ks::END)},    {"\x1b[4~", ext(ks::END)},
        {"\x1b[2~", ext(ks::INS)},   {"\x1b[3~", ext(ks::DEL)},   {"\x1b[5~", ext(ks::PGUP)},
        {"\x1b[6~", ext(ks::PGDN)},  {"\x1b[Z", 0x0F00},          {"\x1bOP", 0x3B00},
        {"\x1bOQ", 0x3C00},          {"\x1bOR", 0x3D00},          {"\x1bOS", 0x3E00},
        {"\x1b[15~", 0x3F00},        {"\x1b[17~", 0x4000},        {"\x1b[18~", 0x4100},
        {"\x1b[19~", 0x4200},        {"\x1b[20~", 0x4300},        {"\x1b[21~", 0x4400},
        {"\x1b[23~", 0x8500},        {"\x1b[24~", 0x8600},
        // Linux console
        {"\x1b[[A", 0x3B00},         {"\x1b[[B", 0x3C00},         {"\x1b[[C", 0x3D00},
        {"\x1b[[D", 0x3E00},         {"\x1b[[E", 0x3F00},
        // modifiers held: the plain key
        {"\x1b[1;2A", ext(ks::UP)},  {"\x1b[1;5D", ext(ks::LEFT)}, {"\x1b[3;5~", ext(ks::DEL)},
        {"\x1b[1;2P", 0x3B00},       {"\x1b[24;2~", 0x8600},
    };
    for (const SequenceCase& c : cases) {
        KeysResult r = decode(c.bytes);
        EXPECT_EQ(r.status, KeysStatus::KEY) << c.bytes + 1;
        EXPECT_EQ(r.word, c.word) << c.bytes + 1;
        EXPECT_EQ(r.used, std::string(c.bytes).size()) << c.bytes + 1;
    }
}

TEST(Keys, PlainBytesGiveCharacterAndScanCode) {
    const SequenceCase cases[] = {
        {"\r", 0x1C0D}, {"\n", 0x1C0D}, {"\x7f", 0x0E08}, {"\b", 0x0E08}, {"\t", 0x0F09},
        {" ", 0x3920},  {"a", 0x1E61},  {"A", 0x1E41},    {"z", 0x2C7A},  {"q", 0x1071},
        {"1", 0x0231},  {"0", 0x0B30},  {"!", 0x0221},    {"-", 0x0C2D},  {"/", 0x352F},
        {"~", 0x297E},  {"\\", 0x2B5C}, {"\x01", 0x1E01}, {"\x1a", 0x2C1A},
    };
    for (const SequenceCase& c : cases) {
        KeysResult r = decode(c.bytes);
        EXPECT_EQ(r.status, KeysStatus::KEY) << int(c.bytes[0]);
        EXPECT_EQ(r.word, c.word) << int(c.bytes[0]);
        EXPECT_EQ(r.used, 1u);
    }
}

TEST(Keys, LoneEscWaitsThenIsEsc) {
    EXPECT_EQ(decode("\x1b").status, KeysStatus::NEED_MORE);
    KeysResult r = decode("\x1b", true);
    EXPECT_EQ(r.status, KeysStatus::KEY);
    EXPECT_EQ(r.word, 0x011B);
    EXPECT_EQ(r.used, 1u);
    // Esc before an ordinary key is no sequence: both keys come.
    EXPECT_EQ(decode_all("\x1bx"), (std::vector<uint16_t>{0x011B, 0x2D78}));
    // A started sequence that never finished: its bytes are keys of their own.
    EXPECT_EQ(decode_all("\x1b[", true), (std::vector<uint16_t>{0x011B, 0x1A5B}));
}

TEST(Keys, SequenceSplitAcrossReadsNeedsMoreUntilComplete) {
    for (std::string seq : {"\x1b[15~", "\x1b[[E", "\x1bOP", "\x1b[1;2A"}) {
        for (size_t n = 1; n < seq.size(); ++n)
            EXPECT_EQ(decode(seq.substr(0, n)).status, KeysStatus::NEED_MORE) << n << " of " << seq.substr(1);
        EXPECT_EQ(decode(seq).status, KeysStatus::KEY) << seq.substr(1);
    }
}

TEST(Keys, UnknownSequencesAreDroppedWhole) {
    KeysResult r = decode("\x1b[?1;2cq");  // a device attributes answer, then a key
    EXPECT_EQ(r.status, KeysStatus::DROPPED);
    EXPECT_EQ(r.used, 7u);
    EXPECT_EQ(decode_all("\x1b[99xq\x1bOzq\x1b[[Zq"), (std::vector<uint16_t>{0x1071, 0x1071, 0x1071}));
}

TEST(Keys, KeysInOneBufferComeOneAfterTheOther) {
    EXPECT_EQ(decode_all("\x1b[Aa\x1b[3~\r\x1bOP"),
              (std::vector<uint16_t>{ext(ks::UP), 0x1E61, ext(ks::DEL), 0x1C0D, 0x3B00}));
}

// The code points of the UTF-8 characters typed; the keyboard puts them in code page 437.
std::vector<char32_t> code_points(const std::string& bytes) {
    std::vector<char32_t> points;
    for (size_t at = 0; at < bytes.size();) {
        KeysResult r = decode(bytes.substr(at));
        if (r.status != KeysStatus::KEY) break;
        points.push_back(r.code_point);
        at += r.used;
    }
    return points;
}

TEST(Keys, Utf8GivesCodePointsInCodePage437) {
    EXPECT_EQ(code_points("\xc3\xa9\xc3\xbc\xc3\xb1\xc2\xa3\xe2\x82\xac"),
              (std::vector<char32_t>{U'é', U'ü', U'ñ', U'£', U'€'}));
    std::vector<uint8_t> page;
    for (char32_t cp : code_points("\xc3\xa9\xc3\xbc\xc3\xb1\xc2\xa3\xe2\x82\xac")) page.push_back(cp437_from_code_point(cp));
    EXPECT_EQ(page, (std::vector<uint8_t>{0x82, 0x81, 0xA4, 0x9C, '?'}));  // the euro sign is not on the page
    EXPECT_EQ(decode("\xc3").status, KeysStatus::NEED_MORE);
    EXPECT_EQ(decode("\xe2\x82").status, KeysStatus::NEED_MORE);
    EXPECT_EQ(decode("\xc3", true).word, '?');
    EXPECT_EQ(decode_all("\xa9z"), (std::vector<uint16_t>{'?', 0x2C7A}));  // a stray continuation byte
}

TEST(Keys, CodePageAndScanLookups) {
    EXPECT_EQ(cp437_from_code_point(U'░'), 0xB0);
    EXPECT_EQ(cp437_from_code_point('x'), 'x');
    EXPECT_EQ(keys_scan_code(0x80), 0);  // no key of the US layout
}
}  // namespace

// term.h comes last: it defines many short macro names.
#include <term.h>

TEST(Keys, TerminfoSequencesComeFirstAndOnlyOnceSetUp) {
    if (!cur_term) {
        EXPECT_TRUE(keys_terminfo_table().empty());
    }
    TERMINAL* before = cur_term;
    int err = 0;
    if (setupterm("xterm", -1, &err) != 0) GTEST_SKIP() << "no xterm terminfo entry";
    KeysTable table = keys_terminfo_table();
    const KeysTable& terminal = keys_terminal_table();
    del_curterm(cur_term);
    set_curterm(before);
    auto has = [&](const char* bytes, uint16_t word) {
        for (const KeysEntry& e : table)
            if (e.bytes == bytes && e.word == word) return true;
        return false;
    };
    EXPECT_TRUE(has("\x1bOA", key_word(key_scan::UP, 0)));
    EXPECT_TRUE(has("\x1b[24~", 0x8600));
    EXPECT_TRUE(has("\x1b[Z", 0x0F00));
    ASSERT_GE(terminal.size(), table.size());
    EXPECT_EQ(terminal.front().bytes, table.front().bytes);
}
