// Keys read with their echo on the console, as DOS's getche and line input did.
#pragma once
#include <cstddef>
#include <string>

// One character code, echoed at the cursor (a scan code half is not echoed).
int console_getche();

// A typed line as DOS's buffered line input took it: characters echoed at the cursor,
// Backspace takes back the last one, Esc clears the line typed so far, Enter ends it.
// Keys without a character (cursor and function keys) and other control codes are no
// text and are ignored. The line is bounded: its first `limit` characters are kept,
// the rest of the line is read and dropped, and the line says so. In a UTF-8 locale a
// typed character beyond ASCII goes into the text as UTF-8; it is echoed as its CP437
// code. Piped bytes are the text as they are, and not echoed.
struct TypedLine {
    std::string text;
    size_t length = 0;      // in characters
    bool too_long = false;  // characters past the limit were typed and dropped
    int row = 0, col = 0;   // where the line's echo began
};

// Reads one line from the keyboard at the cursor, whatever the keys come from. False
// when input ended before any key; a line that input ended in the middle of counts.
bool console_read_line(TypedLine& line, size_t limit);
// Blanks the line's echo and puts the cursor where the line began, for a line that is
// refused and asked again.
void console_erase_line(const TypedLine& line);
