// Code page 437, the PC's character set, as the terminal can show it: UTF-8 glyphs
// when the terminal's locale is UTF-8, a plain ASCII stand-in otherwise. The one table
// of the character set.
#pragma once
#include <cstdint>

// The UTF-8 text of the glyph for a cell character (0 shows as a blank).
const char* cp437_utf8(uint8_t ch);
// A printable ASCII character standing in for a cell character: frames as + - |.
char cp437_ascii(uint8_t ch);

// The code page 437 character for a Unicode code point (ASCII as itself, 0x80..0xFF
// by their glyphs); '?' when the page lacks it.
uint8_t cp437_from_code_point(char32_t code_point);

// True when the user's locale (LC_CTYPE from the environment) uses UTF-8.
bool cp437_locale_is_utf8();
