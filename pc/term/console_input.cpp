// Typed keys echoed on the console stream that reaches the screen (none when neither
// does). A line is read key by key from every source, so its editing is the same for
// a terminal, a pipe and a test's script.
#include "pc/term/console_input.h"

#include <cstdint>

#include "pc/input/keyboard.h"
#include "pc/term/console.h"
#include "pc/term/cp437.h"
#include "pc/term/video.h"

namespace {
constexpr uint8_t BACKSPACE = 8, ENTER = 13, ESC = 27, DEL = 127;

// The echo of a line on the screen. Its characters stand one after the other from
// where the line began, wrapping at the screen's edge as console text does, so a
// character is taken back at its own cell even on a row below.
class LineEcho {
public:
    LineEcho(const TypedLine& line, bool shown) : fd_(shown ? console_screen_fd() : -1), row_(line.row), col_(line.col) {}

    void put(uint8_t c) {
        char ch = char(c);
        if (fd_ >= 0) console_write(fd_, &ch, 1);
    }
    // Blanks the characters from index `from` up to `to` and leaves the cursor at `from`.
    void erase(size_t from, size_t to) {
        if (fd_ < 0) return;
        place(from);
        std::string blanks(to > from ? to - from : 0, ' ');
        console_write(fd_, blanks.data(), blanks.size());
        place(from);
    }
    void end() {
        if (fd_ >= 0) console_write(fd_, "\r\n", 2);
    }

private:
    void place(size_t index) {
        size_t cell = size_t(col_) + index;
        video_set_cursor(row_ + int(cell / VIDEO_COLS), int(cell % VIDEO_COLS));
    }

    int fd_;
    int row_, col_;
};

bool continuation_byte(char c) { return (uint8_t(c) & 0xC0) == 0x80; }

// The last character off the text: in a UTF-8 locale all the bytes of its sequence.
void drop_last(TypedLine& line, bool utf8) {
    if (utf8)
        while (line.text.size() > 1 && continuation_byte(line.text.back())) line.text.pop_back();
    line.text.pop_back();
    --line.length;
}
}  // namespace

int console_getche() {
    bool half = keyboard_scan_pending();
    int c = keyboard_getch();
    if (!half && c != 0) {
        char ch = char(c);
        console_write(1, &ch, 1);
    }
    return c;
}

bool console_read_line(TypedLine& line, size_t limit) {
    line = TypedLine{};
    line.row = video_cursor_row();
    line.col = video_cursor_col();
    // Keys are typed and echoed, a character beyond ASCII as its CP437 code; a pipe's
    // bytes are the text as they are, as before without an echo.
    bool typed = keyboard_begin_line() != KeyboardLineSource::pipe;
    LineEcho echo(line, typed);
    bool utf8 = typed && cp437_locale_is_utf8();
    bool any = false;
    while (keyboard_wait(-1)) {
        any = true;
        uint8_t c = uint8_t(keyboard_read_word());
        if (c == ENTER) {
            echo.end();
            return true;
        }
        if (c == BACKSPACE) {
            if (line.length == 0) continue;
            drop_last(line, utf8);
            echo.erase(line.length, line.length + 1);
        } else if (c == ESC) {
            echo.erase(0, line.length);
            line.text.clear();
            line.length = 0;
            line.too_long = false;
        } else if (c < ' ' || c == DEL) {
            continue;  // no text: a key without a character, or a control code
        } else if (line.length < limit) {
            line.text += c >= 0x80 && utf8 ? cp437_utf8(c) : std::string(1, char(c));
            ++line.length;
            echo.put(c);
        } else {
            line.too_long = true;
        }
    }
    return any;
}

void console_erase_line(const TypedLine& line) { LineEcho(line, true).erase(0, line.length); }
