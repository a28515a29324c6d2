// Code page 437, the PC's character set, as the terminal can show it: UTF-8 glyphs
// when the terminal's locale is UTF-8, a plain ASCII stand-in otherwise.
#pragma once
#include <cstdint>

// The UTF-8 text of the glyph for a cell character (0 shows as a blank).
const char* cp437_utf8(uint8_t ch);
// A printable ASCII character standing in for a cell character: frames as + - |.
char cp437_ascii(uint8_t ch);

// True when the user's locale (LC_CTYPE from the environment) uses UTF-8.
bool cp437_locale_is_utf8();
