// Code page 437, the PC's character set, as the terminal can show it: UTF-8 glyphs
// when the terminal's locale is UTF-8, a plain ASCII stand-in otherwise. The one table
// of the character set.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The UTF-8 text of the glyph for a cell character (0 shows as a blank).
const char* cp437_utf8(uint8_t ch);
// A printable ASCII character standing in for a cell character: frames as + - |.
char cp437_ascii(uint8_t ch);

// The code page 437 character for a Unicode code point (ASCII as itself, 0x80..0xFF
// by their glyphs); '?' when the page lacks it.
uint8_t cp437_from_code_point(char32_t code_point);

// True when the user's locale (LC_CTYPE from the environment) uses UTF-8.
bool cp437_locale_is_utf8();

// Text on the screen is CP437, but names from the command line or typed in a UTF-8
// locale are UTF-8: a well-formed UTF-8 sequence of two to four bytes at `bytes` stands
// for one character. Returns the sequence's length and sets `code` to its CP437 code
// ('?' where CP437 has none); returns 0 when no such sequence starts there (the byte is
// a CP437 code itself).
size_t cp437_take_utf8(const char* bytes, size_t n, uint8_t& code);
// The length of the UTF-8 sequence a lead byte begins: 1 for ASCII, 0 for a byte that
// begins none.
size_t cp437_utf8_length(uint8_t lead);

// A name (UTF-8 from the command line, the file system or typed) as screen text: each
// UTF-8 character as its CP437 code, '?' where CP437 has none and for bytes that are
// not UTF-8. Control bytes stay: the screen shows them as their characters.
std::string cp437_from_utf8(const char* name);

// Console text as bytes for a terminal: line ends, carriage returns, tabs, backspaces
// and bells stay as they are; every other byte, control bytes included, is shown as its
// character (UTF-8 sequences as theirs), in UTF-8 or as the ASCII stand-in. So no
// byte of a name can reach the terminal as a control sequence.
void cp437_terminal_text(const char* bytes, size_t n, bool utf8, std::string& out);
