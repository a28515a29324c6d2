// The key table from terminfo: what the terminal says its keys send. Kept apart from
// the decoder because term.h defines many short macro names.
#include <term.h>

#include "pc/input/keys.h"

namespace {
namespace ks = key_scan;

struct Cap {
    const char* name;
    uint16_t word;
};
const Cap CAPS[] = {
    {"kcuu1", key_extended(ks::UP)},    {"kcud1", key_extended(ks::DOWN)}, {"kcub1", key_extended(ks::LEFT)},
    {"kcuf1", key_extended(ks::RIGHT)}, {"khome", key_extended(ks::HOME)}, {"kend", key_extended(ks::END)},
    {"kich1", key_extended(ks::INS)},   {"kdch1", key_extended(ks::DEL)},  {"kpp", key_extended(ks::PGUP)},
    {"knp", key_extended(ks::PGDN)},    {"kcbt", key_extended(ks::SHIFT_TAB)},
    {"kf1", key_function(1)},       {"kf2", key_function(2)},      {"kf3", key_function(3)},
    {"kf4", key_function(4)},       {"kf5", key_function(5)},      {"kf6", key_function(6)},
    {"kf7", key_function(7)},       {"kf8", key_function(8)},      {"kf9", key_function(9)},
    {"kf10", key_function(10)},     {"kf11", key_function(11)},    {"kf12", key_function(12)},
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
