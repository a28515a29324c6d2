// The masked one-line entry field and the raw key read.
#include <algorithm>
#include <cstring>
#include <string>

#include "window/window.h"

#include "pc/input/keyboard.h"
#include "pc/input/keys.h"
#include "pc/term/cp437.h"
#include "window/internal.h"

namespace {
namespace ks = key_scan;

// A name typed or given in UTF-8 holds a character in several bytes: the field keeps
// the bytes, one per position, and shows each character in one cell as its CP437 code,
// so "pé.nc" shows as five characters. Cursor keys and erasing take whole characters.
struct Field {
    wcb* wn;
    int row, col;  // interior position of the first field position
    uint8_t attr;
    std::string text;  // one byte per position the field holds
    uint8_t fill;
    int pos = 0;       // byte index 0..size; size means past the last position
    int width = 0;     // cells shown; fewer than the positions when the field scrolls
    int offset = 0;    // the first cell shown

    int size() const { return int(text.size()); }
    // Bytes of the character at byte i: a UTF-8 sequence (the field's fill is never
    // part of one), else one byte.
    int char_len(int i) const {
        uint8_t code = 0;
        int len = int(cp437_take_utf8(text.data() + i, text.size() - size_t(i), code));
        for (int k = 1; k < len; ++k)
            if (uint8_t(text[size_t(i + k)]) == fill) return 1;
        return len > 0 ? len : 1;
    }
    int prev_start(int i) const {
        int start = 0;
        for (int at = 0; at < i; at += char_len(at)) start = at;
        return start;
    }
    // The cell of byte i: one per character before it.
    int cell_of(int i) const {
        int cells = 0;
        for (int at = 0; at < i; at += char_len(at)) ++cells;
        return cells;
    }
    // Scrolls so the cursor's cell is shown.
    void keep_cursor_shown() {
        int cell = cell_of(pos);
        if (cell < offset) offset = cell;
        if (cell >= offset + width) offset = cell - width + 1;
    }
    // The cells past the last character show `pad` (the bytes of UTF-8 characters
    // leave some over); only the `width` cells from `offset` are drawn.
    void draw(uint8_t pad) const {
        int cell = 0, n = size();
        auto put = [&](int at, uint8_t code) {
            if (at >= offset && at < offset + width) wn_put_interior(wn, row, col + at - offset, code, attr);
        };
        for (int i = 0; i < n; ++cell) {
            int len = char_len(i);
            uint8_t code = uint8_t(text[size_t(i)]);
            if (len > 1) cp437_take_utf8(text.data() + i, size_t(len), code);
            put(cell, code);
            i += len;
        }
        for (; cell < offset + width; ++cell) put(cell, pad);
    }
    void place_cursor() const {
        wn->cur_row = row;
        wn->cur_col = col + cell_of(pos) - offset;
        wn_follow(wn);
    }
    // The text without the fill after its last character.
    std::string typed() const {
        size_t end = text.find_last_not_of(char(fill));
        return end == std::string::npos ? std::string() : text.substr(0, end + 1);
    }
    void set(const std::string& bytes) {
        text.assign(std::string(bytes, 0, std::min(bytes.size(), text.size())) +
                    std::string(text.size() - std::min(bytes.size(), text.size()), char(fill)));
    }
};

bool is_extended(uint16_t word) {
    uint8_t ch = word & 0xFF;
    return ch == 0 || (ch == 0xE0 && (word >> 8) != 0);
}

bool ends_entry(uint16_t word) {
    uint8_t ch = word & 0xFF, scan = word >> 8;
    if (ch == key_char::ENTER || ch == key_char::ESC || ch == key_char::TAB) return true;
    return is_extended(word) && (scan == ks::SHIFT_TAB || scan == ks::UP || scan == ks::DOWN);
}

// Puts `bytes` in place of the byte range [at, at + len) and pads or cuts the field
// back to its size at the end.
void splice(Field& f, int at, int len, const std::string& bytes) {
    size_t n = f.text.size();
    f.text.replace(size_t(at), size_t(len), bytes);
    f.text.resize(n, char(f.fill));
}

// Where the UTF-8 character that a continuation byte typed at the cursor goes on
// begins; -1 when the byte goes on none (it is a character of its own).
int continued_char(const Field& f, uint8_t ch) {
    if ((ch & 0xC0) != 0x80) return -1;
    int start = f.pos - 1;
    while (start > 0 && f.pos - start < 4 && (uint8_t(f.text[size_t(start)]) & 0xC0) == 0x80) --start;
    if (start < 0) return -1;
    uint8_t lead = uint8_t(f.text[size_t(start)]);
    return f.pos - start < int(cp437_utf8_length(lead)) ? start : -1;
}

// One editing key; keys that mean nothing here are ignored.
void edit(Field& f, uint16_t word) {
    uint8_t fill = f.fill;
    uint8_t ch = word & 0xFF, scan = word >> 8;
    int n = f.size();
    if (is_extended(word)) {
        switch (scan) {
            case ks::LEFT: if (f.pos > 0) f.pos = f.prev_start(f.pos); break;
            case ks::RIGHT:
                if (f.pos < n && f.pos + f.char_len(f.pos) <= n - 1) f.pos += f.char_len(f.pos);
                break;
            case ks::HOME: f.pos = 0; break;
            case ks::END: {
                int end = int(f.text.find_last_not_of(char(fill))) + 1;  // npos + 1 == 0
                int target = std::min(end, std::max(n - 1, 0));
                f.pos = 0;  // the start of the character there
                for (int at = 0; at <= target && at < n; at += f.char_len(at)) f.pos = at;
                break;
            }
            case ks::DEL:
                if (f.pos < n) splice(f, f.pos, f.char_len(f.pos), "");
                break;
            case ks::INS:
                if (f.pos < n) splice(f, f.pos, 0, std::string(1, char(fill)));
                break;
            default: break;
        }
    } else if (ch == key_char::BACKSPACE) {
        if (f.pos > 0) {
            f.pos = f.prev_start(f.pos);
            splice(f, f.pos, f.char_len(f.pos), std::string(1, char(fill)));
        }
    } else if (int start = continued_char(f, ch); start >= 0) {
        if (f.pos < n) {
            splice(f, f.pos++, 0, std::string(1, char(ch)));
        } else {  // the character doesn't fit
            splice(f, start, f.pos - start, std::string(size_t(f.pos - start), char(fill)));
            f.pos = start;
            f.wn->kit->video.bell();
        }
    } else if (f.pos < n) {
        splice(f, f.pos, f.char_len(f.pos), std::string(1, char(ch)));
        ++f.pos;
    } else {
        f.wn->kit->video.bell();
    }
}
}  // namespace

namespace {
// The entry loop of both fields: keys until one that ends the entry, then the fill
// turned into blanks; returns that key.
uint16_t run_field(Field& f, const WnNameField* name) {
    uint16_t word;
    bool first = name != nullptr && !f.typed().empty();  // a preset the first key may replace
    bool after_tab = false;
    for (;;) {
        f.keep_cursor_shown();
        f.draw(f.fill);
        f.place_cursor();
        word = f.wn->kit->keys.read_word();
        uint8_t ch = word & 0xFF;
        bool tab = !is_extended(word) && ch == key_char::TAB;
        if (name != nullptr && !is_extended(word)) {
            if (tab && name->complete) {
                std::string before = f.text.substr(0, size_t(f.pos));
                size_t end = before.find_last_not_of(char(f.fill));
                before.resize(end == std::string::npos ? 0 : end + 1);
                std::string done = name->complete(before, after_tab);
                if (done.size() <= f.text.size()) {
                    f.set(done);
                    f.pos = std::min(int(done.size()), f.size() - 1);
                }
                after_tab = true;
                first = false;
                continue;
            }
            after_tab = false;
            if (ch == 0x15) {  // Ctrl-U: the field cleared
                f.set("");
                f.pos = 0;
                first = false;
                continue;
            }
            if (ch == 0x01) word = key_extended(ks::HOME);  // Ctrl-A
            if (ch == 0x05) word = key_extended(ks::END);   // Ctrl-E
            ch = word & 0xFF;
            bool control = !is_extended(word) && (ch < 0x20 || ch == key_char::DEL) && ch != key_char::BACKSPACE &&
                           !ends_entry(word);
            if (control) continue;  // no control byte enters a name
            if (first && !is_extended(word) && ch >= 0x20 && ch != key_char::DEL) {
                f.set("");  // typing over an offered name replaces it whole
                f.pos = 0;
            }
            first = false;
        } else if (name != nullptr) {
            after_tab = false;
            first = false;
        }
        if (ends_entry(word)) break;
        edit(f, word);
    }
    for (char& c : f.text)
        if (c == char(f.fill)) c = ' ';
    f.offset = 0;
    f.draw(' ');
    f.place_cursor();
    return word;
}
}  // namespace

int wn_input(wcb* wn, int row, int col, const char* prompt, const char* mask, int fill, int attr,
             char* buffer, const char* /*help*/) {
    uint8_t a = wn_map_attr(*wn->kit, attr);
    uint8_t fill_ch = uint8_t(fill);
    int prompt_len = int(std::strlen(prompt));
    for (int i = 0; i < prompt_len; ++i) wn_put_interior(wn, row, col + i, uint8_t(prompt[i]), a);

    int n = int(std::strlen(mask));
    Field f{wn, row, col + prompt_len, a, std::string(size_t(n), char(fill_ch)), fill_ch, 0, n, 0};
    for (int i = 0; i < f.size() && buffer[i]; ++i) f.text[size_t(i)] = buffer[i];
    uint16_t word = run_field(f, nullptr);
    std::memcpy(buffer, f.text.data(), f.text.size());
    buffer[f.text.size()] = '\0';
    return word;
}

int wn_input_name(wcb* wn, int row, int col, int fill, int attr, std::string& text, const WnNameField& how) {
    uint8_t fill_ch = uint8_t(fill);
    Field f{wn, row, col, wn_map_attr(*wn->kit, attr), std::string(how.capacity, char(fill_ch)), fill_ch, 0, how.width, 0};
    f.set(text);
    uint16_t word = run_field(f, &how);
    size_t end = f.text.find_last_not_of(' ');
    text = end == std::string::npos ? std::string() : f.text.substr(0, end + 1);
    return word;
}

unsigned v_getch(WindowKit& kit) { return kit.keys.read_word(); }
