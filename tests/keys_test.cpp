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
        if (r.status == KeysStatus::NeedMore || r.used == 0) break;
        if (r.status == KeysStatus::Key) words.push_back(r.word);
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
        EXPECT_EQ(r.status, KeysStatus::Key) << c.bytes + 1;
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
        EXPECT_EQ(r.status, KeysStatus::Key) << int(c.bytes[0]);
        EXPECT_EQ(r.word, c.word) << int(c.bytes[0]);
        EXPECT_EQ(r.used, 1u);
    }
}

TEST(Keys, LoneEscWaitsThenIsEsc) {
    EXPECT_EQ(decode("\x1b").status, KeysStatus::NeedMore);
    KeysResult r = decode("\x1b", true);
    EXPECT_EQ(r.status, KeysStatus::Key);
    EXPECT_EQ(r.word, 0x011B);
    EXPECT_EQ(r.used, 1u);
    // Esc before a byte that is no key of a sequence: both keys come.
    EXPECT_EQ(decode_all("\x1b\x1b"), (std::vector<uint16_t>{0x011B}));  // the second still waits
    EXPECT_EQ(decode_all("\x1b\r"), (std::vector<uint16_t>{0x011B, 0x1C0D}));
    // A started sequence that never finished: its bytes are keys of their own.
    EXPECT_EQ(decode_all("\x1b[1", true), (std::vector<uint16_t>{0x011B, 0x1A5B, 0x0231}));
}

// Esc and a printable byte within the Esc time is one key: Alt with it, character
// code 0 and the PC's scan code for it.
TEST(Keys, EscThenAPrintableByteIsAnAltKey) {
    const SequenceCase cases[] = {
        {"\x1bg", 0x2200}, {"\x1bG", 0x2200}, {"\x1bo", 0x1800}, {"\x1bi", 0x1700}, {"\x1b" "d", 0x2000},
        {"\x1b" "1", 0x7800}, {"\x1b" "0", 0x8100}, {"\x1b=", 0x8300}, {"\x1b!", 0x7800}, {"\x1b;", 0x2700},
        {"\x1b/", 0x3500}, {"\x1b ", 0x3900}, {"\x1b{", 0x1A00}, {"\x1b\\", 0x2B00},
    };
    for (const SequenceCase& c : cases) {
        KeysResult r = decode(c.bytes);
        EXPECT_EQ(r.status, KeysStatus::Key) << c.bytes + 1;
        EXPECT_EQ(r.word, c.word) << c.bytes + 1;
        EXPECT_EQ(r.used, 2u) << c.bytes + 1;
    }
    // Bytes that begin sequences are Alt keys only once the Esc time has passed.
    EXPECT_EQ(decode("\x1bO").status, KeysStatus::NeedMore);
    EXPECT_EQ(decode("\x1b[").status, KeysStatus::NeedMore);
    EXPECT_EQ(decode("\x1bO", true).word, 0x1800);
    EXPECT_EQ(decode("\x1b[", true).word, 0x1A00);
    EXPECT_EQ(decode_all("\x1bg\x1b\x1bx"), (std::vector<uint16_t>{0x2200, 0x011B, 0x2D00}));
}

TEST(Keys, SequenceSplitAcrossReadsNeedsMoreUntilComplete) {
    for (std::string seq : {"\x1b[15~", "\x1b[[E", "\x1bOP", "\x1b[1;2A"}) {
        for (size_t n = 1; n < seq.size(); ++n)
            EXPECT_EQ(decode(seq.substr(0, n)).status, KeysStatus::NeedMore) << n << " of " << seq.substr(1);
        EXPECT_EQ(decode(seq).status, KeysStatus::Key) << seq.substr(1);
    }
}

TEST(Keys, UnknownSequencesAreDroppedWhole) {
    KeysResult r = decode("\x1b[?1;2cq");  // a device attributes answer, then a key
    EXPECT_EQ(r.status, KeysStatus::Dropped);
    EXPECT_EQ(r.used, 7u);
    EXPECT_EQ(decode_all("\x1b[99xq\x1bOzq\x1b[[Zq"), (std::vector<uint16_t>{0x1071, 0x1071, 0x1071}));
}

TEST(Keys, KeysInOneBufferComeOneAfterTheOther) {
    EXPECT_EQ(decode_all("\x1b[Aa\x1b[3~\r\x1bOP"),
              (std::vector<uint16_t>{ext(ks::UP), 0x1E61, ext(ks::DEL), 0x1C0D, 0x3B00}));
}

// Typed text in the terminal's encoding keeps its bytes: a UTF-8 é is two keys, so a
// name typed with it names the file the user means.
TEST(Keys, BytesPastAsciiComeOneKeyEachAsTheyAre) {
    EXPECT_EQ(decode_all("p\xc3\xa9.nc"), (std::vector<uint16_t>{0x1970, 0x00C3, 0x00A9, 0x342E, 0x316E, 0x2E63}));
    EXPECT_EQ(decode_all("\xe2\x82\xac"), (std::vector<uint16_t>{0x00E2, 0x0082, 0x00AC}));
    EXPECT_EQ(decode_all("\xe9z"), (std::vector<uint16_t>{0x00E9, 0x2C7A}));  // Latin-1 é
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
