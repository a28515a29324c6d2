// The key table from terminfo: what the terminal says its keys send. Kept apart from
// the decoder because term.h defines many short macro names.
#include <term.h>

#include "pc/input/keys.h"

namespace {
namespace ks = key_scan;

constexpr uint16_t extended(uint8_t scan) { return key_word(scan, 0); }
constexpr uint16_t function_key(int n) {
    return extended(n <= 10 ? uint8_t(ks::F1 + n - 1) : uint8_t(ks::F11 + n - 11));
}

struct Cap {
    const char* name;
    uint16_t word;
};
const Cap CAPS[] = {
    {"kcuu1", extended(ks::UP)},    {"kcud1", extended(ks::DOWN)}, {"kcub1", extended(ks::LEFT)},
    {"kcuf1", extended(ks::RIGHT)}, {"khome", extended(ks::HOME)}, {"kend", extended(ks::END)},
    {"kich1", extended(ks::INS)},   {"kdch1", extended(ks::DEL)},  {"kpp", extended(ks::PGUP)},
    {"knp", extended(ks::PGDN)},    {"kcbt", extended(ks::SHIFT_TAB)},
    {"kf1", function_key(1)},       {"kf2", function_key(2)},      {"kf3", function_key(3)},
    {"kf4", function_key(4)},       {"kf5", function_key(5)},      {"kf6", function_key(6)},
    {"kf7", function_key(7)},       {"kf8", function_key(8)},      {"kf9", function_key(9)},
    {"kf10", function_key(10)},     {"kf11", function_key(11)},    {"kf12", function_key(12)},
};
}  // namespace

bool keys_terminfo_ready() { return cur_term != nullptr; }

KeysTable keys_terminfo_table() {
    KeysTable table;
    if (!keys_terminfo_ready()) return table;  // no setupterm yet: nothing to ask
    for (const Cap& cap : CAPS) {
        const char* s = tigetstr(cap.name);
        // Escape sequences only: a key that sends a plain byte keeps that byte's meaning.
        if (s && s != reinterpret_cast<char*>(-1) && s[0] == key_char::ESC && s[1]) table.push_back({s, cap.word});
    }
    return table;
}

const KeysTable& keys_terminal_table() {
    static KeysTable table;
    static bool built = false, with_terminfo = false;
    // Built again once terminfo is set up, should a key have been read before that.
    if (!built || (!with_terminfo && keys_terminfo_ready())) {
        with_terminfo = keys_terminfo_ready();
        table = keys_terminfo_table();
        const KeysTable& builtin = keys_builtin_table();
        table.insert(table.end(), builtin.begin(), builtin.end());
        built = true;
    }
    return table;
}
