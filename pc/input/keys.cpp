// Decoding of terminal bytes into PC key words.
#include "pc/input/keys.h"

#include <cstring>

namespace {
namespace ks = key_scan;

// Characters by scan code, rows of the US keyboard, unshifted then shifted.
struct ScanRow {
    uint8_t first;
    const char* keys;
};
constexpr ScanRow SCAN_ROWS[] = {
    {0x02, "1234567890-="}, {0x10, "qwertyuiop[]"}, {0x1E, "asdfghjkl;'`"}, {0x2B, "\\zxcvbnm,./"},
    {0x02, "!@#$%^&*()_+"}, {0x10, "QWERTYUIOP{}"}, {0x1E, "ASDFGHJKL:\"~"}, {0x2B, "|ZXCVBNM<>?"},
};

// One byte typed on its own: LF reads as Enter and DEL as Backspace.
uint16_t byte_word(uint8_t b) {
    uint8_t ch = b == '\n' ? key_char::ENTER : b == key_char::DEL ? key_char::BACKSPACE : b;
    return key_word(keys_scan_code(b), ch);
}

bool starts_with(const unsigned char* bytes, size_t n, const std::string& seq) {
    return n >= seq.size() && std::memcmp(bytes, seq.data(), seq.size()) == 0;
}

// The longest entry that the bytes start with; nullptr when none.
const KeysEntry* match(const KeysTable& table, const unsigned char* bytes, size_t n) {
    const KeysEntry* best = nullptr;
    for (const KeysEntry& e : table)
        if (!e.bytes.empty() && starts_with(bytes, n, e.bytes) && (!best || e.bytes.size() > best->bytes.size()))
            best = &e;
    return best;
}

bool is_prefix_of_entry(const KeysTable& table, const unsigned char* bytes, size_t n) {
    for (const KeysEntry& e : table)
        if (e.bytes.size() > n && std::memcmp(bytes, e.bytes.data(), n) == 0) return true;
    return false;
}

const KeysEntry* find(const KeysTable& table, const std::string& seq) {
    for (const KeysEntry& e : table)
        if (e.bytes == seq) return &e;
    return nullptr;
}

KeysResult key(uint16_t word, size_t used) { return {KeysStatus::Key, word, used}; }
KeysResult need_more() { return {KeysStatus::NeedMore, 0, 0}; }
KeysResult dropped(size_t used) { return {KeysStatus::Dropped, 0, used}; }
KeysResult lone_esc() { return key(byte_word(key_char::ESC), 1); }

bool printable(unsigned char c) { return c >= 0x20 && c <= 0x7E; }

// Esc and a printable byte within the Esc time: the terminal's Alt (Meta) with that key.
KeysResult alt_key(unsigned char c) { return key(key_extended(keys_alt_scan_code(c)), 2); }

// The Esc time passed with Esc and one more byte: Alt with it, when it is printable.
KeysResult esc_timed_out(const unsigned char* bytes, size_t n) {
    return n == 2 && printable(bytes[1]) ? alt_key(bytes[1]) : lone_esc();
}

// A complete CSI sequence not in the table: one with modifiers (\e[1;5A, \e[3;2~)
// stands for the plain key; anything else is dropped whole.
KeysResult unknown_csi(const KeysTable& table, const std::string& params, char final, size_t used) {
    size_t semi = params.find(';');
    if (semi != std::string::npos) {
        std::string first = params.substr(0, semi);
        const KeysEntry* e = nullptr;
        if (final == '~') {
            e = find(table, "\x1b[" + first + "~");
        } else if (first.empty() || first == "1") {
            e = find(table, std::string("\x1b[") + final);
            if (!e) e = find(table, std::string("\x1bO") + final);
        }
        if (e) return key(e->word, used);
    }
    return dropped(used);
}

KeysResult decode_escape(const KeysTable& table, const unsigned char* bytes, size_t n, bool timed_out) {
    if (const KeysEntry* e = match(table, bytes, n)) return key(e->word, e->bytes.size());
    if (n == 1 || is_prefix_of_entry(table, bytes, n)) return timed_out ? esc_timed_out(bytes, n) : need_more();
    if (bytes[1] == 'O') return n < 3 ? (timed_out ? alt_key('O') : need_more()) : dropped(3);
    if (bytes[1] != '[') return printable(bytes[1]) ? alt_key(bytes[1]) : lone_esc();
    if (n >= 3 && bytes[2] == '[') return n < 4 ? (timed_out ? lone_esc() : need_more()) : dropped(4);
    // CSI: parameter bytes 0x30-0x3F, intermediates 0x20-0x2F, then a final 0x40-0x7E.
    std::string params;
    for (size_t i = 2; i < n; ++i) {
        unsigned char c = bytes[i];
        if (c >= 0x40 && c <= 0x7E) return unknown_csi(table, params, char(c), i + 1);
        if (c < 0x20 || c > 0x3F) return lone_esc();  // not a sequence after all
        params += char(c);
    }
    return timed_out ? esc_timed_out(bytes, n) : need_more();
}

}  // namespace

uint8_t keys_scan_code(uint8_t ch) {
    switch (ch) {
    case key_char::ENTER:
    case '\n': return ks::ENTER;
    case key_char::DEL:
    case key_char::BACKSPACE: return ks::BACKSPACE;
    case key_char::TAB: return ks::TAB;
    case key_char::ESC: return ks::ESC;
    case ' ': return ks::SPACE;
    case 0: return 0x03;  // Ctrl-@ is Ctrl-2 on the PC
    case 28: return keys_scan_code('\\');
    case 29: return keys_scan_code(']');
    case 30: return keys_scan_code('6');
    case 31: return keys_scan_code('-');
    default: break;
    }
    if (ch < 27) return keys_scan_code(uint8_t('a' + ch - 1));  // Ctrl-letters
    for (const ScanRow& row : SCAN_ROWS)
        if (const char* at = std::strchr(row.keys, ch)) return uint8_t(row.first + (at - row.keys));
    return 0;
}

uint8_t keys_alt_scan_code(uint8_t ch) {
    uint8_t scan = keys_scan_code(ch);
    if (ch < 0x20 || ch > 0x7E) return 0;
    // Alt with the number row has codes of its own, 0x78 (Alt+1) to 0x83 (Alt+=).
    if (scan >= 0x02 && scan <= 0x0D) return uint8_t(scan + 0x76);
    return scan;
}

const KeysTable& keys_builtin_table() {
    static const KeysTable table = [] {
        KeysTable t = {
            // xterm, normal and application cursor modes
            {"\x1b[A", key_extended(ks::UP)},     {"\x1bOA", key_extended(ks::UP)},
            {"\x1b[B", key_extended(ks::DOWN)},   {"\x1bOB", key_extended(ks::DOWN)},
            {"\x1b[D", key_extended(ks::LEFT)},   {"\x1bOD", key_extended(ks::LEFT)},
            {"\x1b[C", key_extended(ks::RIGHT)},  {"\x1bOC", key_extended(ks::RIGHT)},
            {"\x1b[H", key_extended(ks::HOME)},   {"\x1bOH", key_extended(ks::HOME)},
            {"\x1b[1~", key_extended(ks::HOME)},  {"\x1b[7~", key_extended(ks::HOME)},
            {"\x1b[F", key_extended(ks::END)},    {"\x1bOF", key_extended(ks::END)},
            {"\x1b[4~", key_extended(ks::END)},   {"\x1b[8~", key_extended(ks::END)},
            {"\x1b[2~", key_extended(ks::INS)},   {"\x1b[3~", key_extended(ks::DEL)},
            {"\x1b[5~", key_extended(ks::PGUP)},  {"\x1b[6~", key_extended(ks::PGDN)},
            {"\x1b[Z", key_extended(ks::SHIFT_TAB)},
            {"\x1bOM", key_word(ks::ENTER, key_char::ENTER)},  // keypad Enter in application mode
            {"\x1bOP", key_function(1)},      {"\x1bOQ", key_function(2)},
            {"\x1bOR", key_function(3)},      {"\x1bOS", key_function(4)},
            {"\x1b[11~", key_function(1)},    {"\x1b[12~", key_function(2)},
            {"\x1b[13~", key_function(3)},    {"\x1b[14~", key_function(4)},
            {"\x1b[15~", key_function(5)},    {"\x1b[17~", key_function(6)},
            {"\x1b[18~", key_function(7)},    {"\x1b[19~", key_function(8)},
            {"\x1b[20~", key_function(9)},    {"\x1b[21~", key_function(10)},
            {"\x1b[23~", key_function(11)},   {"\x1b[24~", key_function(12)},
            // Linux console
            {"\x1b[[A", key_function(1)},     {"\x1b[[B", key_function(2)},
            {"\x1b[[C", key_function(3)},     {"\x1b[[D", key_function(4)},
            {"\x1b[[E", key_function(5)},
        };
        return t;
    }();
    return table;
}

KeysResult keys_decode(const KeysTable& table, const unsigned char* bytes, size_t n, bool timed_out) {
    if (n == 0) return {KeysStatus::None, 0, 0};
    if (bytes[0] == key_char::ESC) return decode_escape(table, bytes, n, timed_out);
    // A byte past ASCII is a character of the terminal's own encoding (one byte of a
    // UTF-8 character, say): it goes on as it is, so typed text keeps its bytes.
    return key(byte_word(bytes[0]), 1);
}
