/*
 * Converts between UTF-8, code points and CP437 codes in both directions from a single glyph
 * table. Incoming bytes pass through one strict UTF-8 decoder, and the resulting code point is
 * looked up in a reverse table derived from the glyphs. Two string converters walk their input on
 * top of that and differ in what a stray high byte becomes. Output is either the glyph's UTF-8 or
 * an ASCII character chosen by rule. The reverse table is the only state kept between calls, built
 * on first use.
 */
#include "pc/term/cp437.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <langinfo.h>
#include <locale.h>

// 0xC0 and 0xC1 could begin only overlong forms and 0xF5 upward only values past U+10FFFF, so they
// give 0, as continuation bytes do.
size_t cp437_utf8_length(uint8_t lead) {
    if (lead < 0x80) return 1;
    return lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
}

namespace {
// Length of the well-formed UTF-8 sequence of two to four bytes at `bytes`, with its
// code point; 0 when there is none (overlong forms and surrogates are not well-formed).
size_t cp437_utf8_sequence(const char* bytes, size_t n, char32_t& code_point) {
    // Reads the first byte unchecked, so n must be at least 1.
    uint8_t lead = uint8_t(bytes[0]);
    size_t len = cp437_utf8_length(lead);
    if (len < 2 || n < len) return 0;
    // The shift leaves the lead's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. For C3
    // A9, 0xC3 gives 3, and 3 << 6 | 0x29 is 0xE9.
    char32_t cp = lead & (0x7F >> len);
    for (size_t i = 1; i < len; ++i) {
        uint8_t next = uint8_t(bytes[i]);
        if ((next & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (next & 0x3F);
    }
    // Smallest code point each length may carry, indexed by length: E0 80 80 decodes to 0, below
    // 0x800, and is refused.
    static constexpr char32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    code_point = cp;
    return len;
}

// One glyph per code, 0x00..0xFF, as the PC's character ROM draws them.
const char* const cp437_glyphs[256] = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
    " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "?",
    "@", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",
    "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",
    "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|", "}", "~", "⌂",
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00a0",
};

// The locale named in the environment is not installed: its name still tells the
// terminal's encoding (en_US.UTF-8 and the like).
bool cp437_locale_name_says_utf8() {
    const char* name = nullptr;
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        name = std::getenv(var);
        // The first variable that is set and not empty decides, so LC_ALL=C wins over a UTF-8
        // LANG.
        if (name && *name) break;
    }
    if (!name || !*name) return false;
    return std::strstr(name, "UTF-8") || std::strstr(name, "utf-8") || std::strstr(name, "UTF8") ||
           std::strstr(name, "utf8");
}
}  // namespace

uint8_t cp437_from_code_point(char32_t code_point) {
    if (code_point < 0x80) return uint8_t(code_point);
    static const std::array<char32_t, 128> high = [] {
        std::array<char32_t, 128> table{};
        // The glyphs of 0x80..0xFF are all beyond ASCII: each is one UTF-8 sequence.
        for (int i = 0; i < 128; ++i) {
            const char* glyph = cp437_glyphs[0x80 + i];
            cp437_utf8_sequence(glyph, std::strlen(glyph), table[size_t(i)]);
        }
        return table;
    }();
    // Only the upper half is searched: U+00E9 is found at index 2 and gives 0x82, while the glyphs
    // of codes below 0x20, such as U+263A, give '?'.
    for (int i = 0; i < 128; ++i)
        if (high[size_t(i)] == code_point) return uint8_t(0x80 + i);
    return '?';
}

const char* cp437_utf8(uint8_t ch) { return cp437_glyphs[ch]; }

size_t cp437_take_utf8(const char* bytes, size_t n, uint8_t& code) {
    char32_t code_point = 0;
    size_t len = cp437_utf8_sequence(bytes, n, code_point);
    // On failure `code` keeps the caller's value; both converters below preset it to the raw byte
    // and rely on that.
    if (len != 0) code = cp437_from_code_point(code_point);
    return len;
}

std::string cp437_from_utf8(const char* name) {
    std::string shown;
    for (size_t i = 0, n = std::strlen(name); i < n;) {
        uint8_t code = uint8_t(name[i]);
        size_t len = cp437_take_utf8(name + i, n - i, code);
        // ASCII also comes back with length 0, hence the test on the byte. A broken sequence gives
        // one '?' per byte, since the loop then advances by one.
        if (len == 0 && code >= 0x80) code = '?';
        shown += char(code);
        i += len ? len : 1;
    }
    return shown;
}

void cp437_terminal_text(const char* bytes, size_t n, bool utf8, std::string& out) {
    for (size_t i = 0; i < n;) {
        uint8_t b = uint8_t(bytes[i]);
        uint8_t code = b;
        size_t len = cp437_take_utf8(bytes + i, n - i, code);
        i += len ? len : 1;
        // Tests the raw byte, not the converted code. ESC is not in the list, so it goes out as an
        // arrow glyph, or as '?' in ASCII.
        if (b == '\n' || b == '\r' || b == '\t' || b == '\b' || b == '\a')
            out += char(b);
        else if (utf8)
            out += cp437_utf8(code);
        else
            out += cp437_ascii(code);
    }
}

char cp437_ascii(uint8_t ch) {
    if (ch == 0) return ' ';
    if (ch >= 0x20 && ch < 0x7F) return char(ch);
    // These cases must come before the range test below: 0xBA, 0xC4 and 0xCD lie inside 0xB4..0xDA
    // and would otherwise turn into '+'.
    switch (ch) {
    case 0xB3: case 0xBA: return '|';
    case 0xC4: case 0xCD: return '-';
    case 0xB0: return '.';
    case 0xB1: case 0xB2: case 0xDB: return '#';
    case 0xFF: return ' ';
    default: break;
    }
    // The rest of the line-drawing block: corners, tees and crossings.
    if (ch >= 0xB4 && ch <= 0xDA) return '+';
    return '?';
}

bool cp437_locale_is_utf8() {
    // A private locale object, so the program's own locale stays "C".
    locale_t loc = newlocale(LC_CTYPE_MASK, "", locale_t(0));
    if (loc == locale_t(0)) return cp437_locale_name_says_utf8();
    // The codeset string belongs to the locale object, so it is compared before the object is
    // freed.
    const char* codeset = nl_langinfo_l(CODESET, loc);
    bool utf8 = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    freelocale(loc);
    return utf8;
}
