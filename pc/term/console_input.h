// Keys read with their echo on the console, as DOS's getche and line input did.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

class Console;

// One character code, echoed at the cursor (a scan code half is not echoed).
int console_getche(Console& console);

// A typed line as DOS's buffered line input took it: characters echoed at the cursor,
// Backspace takes back the last one, Esc clears the line typed so far, Enter ends it.
// Keys without a character (cursor and function keys) and other control codes are no
// text and are ignored. In a UTF-8 locale a typed character beyond ASCII goes into the
// text as UTF-8 and is echoed as its CP437 code; piped bytes are the text as they are,
// and not echoed.
struct TypedLine {
    std::string text;
    // Characters that no longer fit were typed: they were read and dropped, and the
    // line's echo has been taken back.
    bool too_long = false;
};

// Reads one line from the keyboard at the cursor, whatever the keys come from, keeping
// at most `limit` bytes of text. A line that is too long leaves the screen as it was
// and the cursor where the line began. False when input ended before any key; a line
// that input ended in the middle of counts.
bool console_read_line(Console& console, TypedLine& line, size_t limit);

// A name typed into a field of `width` cells on its row: the field shows the end being
// typed, cut at the left with a '«' when the name is longer, and never wraps. Ctrl-U
// clears it like Esc. Tab calls `complete` with the text so far (`again` when the key
// before was a Tab too) and takes the text it gives back if it fits.
struct NameField {
    size_t width;
    std::function<std::string(const std::string& typed, bool again)> complete;
};

// As console_read_line, the echo kept within the field.
bool console_read_name(Console& console, TypedLine& line, size_t limit, const NameField& field);
