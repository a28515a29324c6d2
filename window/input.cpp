// The masked one-line entry field and the raw key read.
#include <algorithm>
#include <cstring>
#include <string>

#include "pc/input/keyboard.h"
#include "window/internal.h"

namespace {
namespace ks = key_scan;

struct Field {
    wcb* wn;
    int row, col;  // interior position of the first field position
    uint8_t attr;
    std::string text;  // one byte per mask position
    int pos = 0;       // 0..size; size means past the last position

    int size() const { return int(text.size()); }
    void draw() const {
        for (int i = 0; i < size(); ++i) wn_put_interior(wn, row, col + i, uint8_t(text[i]), attr);
    }
    void place_cursor() const {
        wn->cur_row = row;
        wn->cur_col = col + pos;
        wn_follow(wn);
    }
};

bool is_extended(uint16_t word) {
    uint8_t ch = word & 0xFF;
    return ch == 0 || (ch == 0xE0 && (word >> 8) != 0);
}

bool ends_entry(uint16_t word) {
    uint8_t ch = word & 0xFF, scan = word >> 8;
    if (ch == 13 || ch == 27 || ch == 9) return true;
    return is_extended(word) && (scan == ks::SHIFT_TAB || scan == ks::UP || scan == ks::DOWN);
}

// One editing key; keys that mean nothing here are ignored.
void edit(Field& f, uint16_t word, uint8_t fill) {
    uint8_t ch = word & 0xFF, scan = word >> 8;
    int n = f.size();
    if (is_extended(word)) {
        switch (scan) {
            case ks::LEFT: if (f.pos > 0) --f.pos; break;
            case ks::RIGHT: if (f.pos < n - 1) ++f.pos; break;
            case ks::HOME: f.pos = 0; break;
            case ks::END: {
                int end = int(f.text.find_last_not_of(char(fill))) + 1;  // npos + 1 == 0
                f.pos = std::min(end, std::max(n - 1, 0));
                break;
            }
            case ks::DEL:
                if (f.pos < n) {
                    f.text.erase(size_t(f.pos), 1);
                    f.text.push_back(char(fill));
                }
                break;
            case ks::INS:
                if (f.pos < n) {
                    f.text.insert(size_t(f.pos), 1, char(fill));
                    f.text.pop_back();
                }
                break;
            default: break;
        }
    } else if (ch == 8) {
        if (f.pos > 0) f.text[size_t(--f.pos)] = char(fill);
    } else if (f.pos < n) {
        f.text[size_t(f.pos++)] = char(ch);
    } else {
        video_bell();
    }
}
}  // namespace

int wn_input(wcb* wn, int row, int col, const char* prompt, const char* mask, int fill, int attr,
             char* buffer, const char* /*help*/) {
    uint8_t a = wn_map_attr(attr);
    uint8_t fill_ch = uint8_t(fill);
    int prompt_len = int(std::strlen(prompt));
    for (int i = 0; i < prompt_len; ++i) wn_put_interior(wn, row, col + i, uint8_t(prompt[i]), a);

    Field f{wn, row, col + prompt_len, a, std::string(std::strlen(mask), char(fill_ch))};
    for (int i = 0; i < f.size() && buffer[i]; ++i) f.text[size_t(i)] = buffer[i];

    uint16_t word;
    for (;;) {
        f.draw();
        f.place_cursor();
        word = keyboard_read_word();
        if (ends_entry(word)) break;
        edit(f, word, fill_ch);
    }

    for (char& c : f.text)
        if (c == char(fill_ch)) c = ' ';
    f.draw();
    f.place_cursor();
    std::memcpy(buffer, f.text.data(), f.text.size());
    buffer[f.text.size()] = '\0';
    return word;
}

unsigned v_getch() { return keyboard_read_word(); }
