// Typed keys echoed on the console stream that reaches the screen (none when neither
// does). A line is read key by key from every source, so its editing is the same for
// a terminal, a pipe and a test's script.
#include "pc/term/console_input.h"

#include <cstdint>

#include "pc/input/keyboard.h"
#include "pc/input/keys.h"
#include "pc/term/console.h"
#include "pc/term/cp437.h"
#include "pc/term/video.h"

namespace {
constexpr uint8_t CTRL_U = 21;

// The echo of a line on the screen. Its characters stand one after the other from
// where the line began, wrapping at the screen's edge as console text does, so a
// character is taken back at its own cell even on a row below. A character taken back
// leaves a blank on the line's own row, as DOS did; on the rows below, the text that
// stood there before the echo covered it comes back.
class LineEcho {
public:
    LineEcho(Console& console, bool shown)
        : console_(console), video_(console.video()), fd_(shown ? console.screen_fd() : -1),
          row_(video_.cursor_row()), col_(video_.cursor_col()) {}

    // The character at index `at` of the line.
    void put(size_t at, uint8_t c) {
        if (fd_ < 0) return;
        if (at == covered_.size()) covered_ += char(video_.get(row_of(at), col_of(at)).ch);
        char ch = char(c);
        console_.write(fd_, &ch, 1);
    }
    // Takes back the characters from index `from` up to `to`; the cursor stays at `from`.
    void erase(size_t from, size_t to) {
        if (fd_ < 0) return;
        place(from);
        std::string under;
        for (size_t at = from; at < to; ++at) {
            char c = row_of(at) == row_ ? ' ' : covered_[at];
            under += uint8_t(c) < ' ' ? ' ' : c;  // console text would act on a control code
        }
        console_.write(fd_, under.data(), under.size());
        place(from);
    }
    void end() {
        if (fd_ >= 0) console_.write(fd_, "\r\n", 2);
    }

private:
    size_t cell(size_t at) const { return size_t(col_) + at; }
    int row_of(size_t at) const { return row_ + int(cell(at) / VIDEO_COLS); }
    int col_of(size_t at) const { return int(cell(at) % VIDEO_COLS); }
    void place(size_t at) { video_.set_cursor(row_of(at), col_of(at)); }

    Console& console_;
    Video& video_;
    int fd_;
    int row_, col_;
    std::string covered_;  // what the echo's characters were written over
};

// The echo of a name in its field: redrawn whole at each change, the end of the name
// shown in all but the field's last cell (where the cursor waits), cut at the left
// with a '«' (CP437 0xAE) when it is longer.
class FieldEcho {
public:
    FieldEcho(Console& console, bool shown, size_t width)
        : console_(console), video_(console.video()), fd_(shown ? console.screen_fd() : -1),
          row_(video_.cursor_row()), col_(video_.cursor_col()), width_(width < 3 ? 3 : width) {}

    // `shown` is the name as the screen's codes.
    void show(std::string shown) {
        if (fd_ < 0) return;
        size_t room = width_ - 1;
        if (shown.size() > room) shown = "\xAE" + shown.substr(shown.size() - (room - 1));
        for (char& c : shown)
            if (uint8_t(c) < ' ') c = ' ';  // console text would act on a control code
        video_.set_cursor(row_, col_);
        std::string cells = shown + std::string(width_ - shown.size(), ' ');
        console_.write(fd_, cells.data(), cells.size());
        video_.set_cursor(row_, col_ + int(shown.size()));
    }

private:
    Console& console_;
    Video& video_;
    int fd_;
    int row_, col_;
    size_t width_;
};

bool continuation_byte(char c) { return (uint8_t(c) & 0xC0) == 0x80; }

// The last character off the text: in a UTF-8 locale all the bytes of its sequence.
void drop_last(std::string& text, bool utf8) {
    if (utf8)
        while (text.size() > 1 && continuation_byte(text.back())) text.pop_back();
    text.pop_back();
}
}  // namespace

int console_getche(Console& console) {
    Keyboard& keys = console.keys();
    bool half = keys.scan_pending();
    int c = keys.getch();
    if (!half && c != 0) {
        char ch = char(c);
        console.write(1, &ch, 1);
    }
    return c;
}

namespace {
bool read_line(Console& console, TypedLine& line, size_t limit, const NameField* field) {
    Keyboard& keys = console.keys();
    line = TypedLine{};
    // Keys are typed and echoed; a pipe's bytes are the text as they are, as before
    // without an echo. In a UTF-8 locale a character beyond ASCII comes as its UTF-8
    // bytes, a key each: they go into the text as they are, and the echo shows the
    // character once it is whole, as its CP437 code. Bytes that make no character are
    // no text.
    bool typed = keys.begin_line() != KeyboardLineSource::Pipe;
    bool utf8 = typed && cp437_locale_is_utf8();
    LineEcho echo(console, typed && field == nullptr);
    FieldEcho field_echo(console, typed && field != nullptr, field ? field->width : 0);
    bool tab_before = false;  // the key before was a Tab
    size_t length = 0;   // in characters, as the echo shows them
    size_t pending = 0;  // bytes of a character not yet whole, at the text's end
    auto drop_pending = [&] {
        line.text.resize(line.text.size() - pending);
        pending = 0;
    };
    auto redraw = [&] {
        if (field == nullptr) return;
        std::string whole = line.text.substr(0, line.text.size() - pending);
        field_echo.show(utf8 ? cp437_from_utf8(whole.c_str()) : whole);
    };
    bool any = false;
    while (keys.wait(-1)) {
        any = true;
        uint8_t c = uint8_t(keys.read_word());
        bool tab_again = tab_before;
        tab_before = false;
        if (c == key_char::ENTER) {
            drop_pending();
            if (line.too_long && field != nullptr)
                field_echo.show("");
            else if (line.too_long)
                echo.erase(0, length);
            else
                echo.end();
            return true;
        }
        if (c == key_char::BACKSPACE) {
            if (pending > 0) {
                drop_pending();
                continue;
            }
            if (length == 0) continue;
            drop_last(line.text, utf8);
            --length;
            echo.erase(length, length + 1);
            redraw();
        } else if (c == key_char::ESC || c == CTRL_U) {
            echo.erase(0, length);
            line = TypedLine{};
            length = pending = 0;
            redraw();
        } else if (c == key_char::TAB && field != nullptr && field->complete) {
            drop_pending();
            std::string done = field->complete(line.text, tab_again);
            tab_before = true;
            if (done == line.text || done.size() > limit || line.too_long) continue;
            line.text = done;
            length = 0;
            for (char b : done) length += !(utf8 && continuation_byte(b));
            redraw();
        } else if (c < ' ' || c == key_char::DEL) {
            continue;  // no text: a key without a character, or a control code
        } else {
            if (!(utf8 && pending > 0 && continuation_byte(char(c)))) drop_pending();
            if (line.too_long || line.text.size() + 1 > limit) {
                line.too_long = true;
                continue;
            }
            line.text += char(c);
            if (!utf8 || c < 0x80) {
                echo.put(length++, c);
                redraw();
                continue;
            }
            size_t start = line.text.size() - ++pending;
            size_t need = cp437_utf8_length(uint8_t(line.text[start]));
            uint8_t code = 0;
            if (need < 2) {
                drop_pending();  // a byte that begins no character
            } else if (pending == need) {
                bool whole = cp437_take_utf8(line.text.data() + start, pending, code) == pending;
                if (whole) {
                    echo.put(length++, code);
                    pending = 0;
                    redraw();
                } else {
                    drop_pending();
                }
            }
        }
    }
    drop_pending();
    if (line.too_long) echo.erase(0, length);
    if (line.too_long) field_echo.show("");
    return any;
}
}  // namespace

bool console_read_line(Console& console, TypedLine& line, size_t limit) {
    return read_line(console, line, limit, nullptr);
}

bool console_read_name(Console& console, TypedLine& line, size_t limit, const NameField& field) {
    return read_line(console, line, limit, &field);
}
