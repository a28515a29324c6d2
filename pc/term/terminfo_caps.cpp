#include "pc/term/terminfo_caps.h"

#include <cstring>
#include <string>

// term.h defines many short macros; keep it last and use nothing but the calls below.
#include <term.h>

namespace {
// Padding ("$<5>", "$<2*/>") is a delay for terminals of the 1980s; a terminal today
// needs none, and written out it would show as text.
std::string terminfo_drop_padding(const char* s) {
    std::string out;
    for (; *s; ++s) {
        if (s[0] == '$' && s[1] == '<') {
            const char* end = std::strchr(s, '>');
            if (end && std::strspn(s + 2, "0123456789.*/") == size_t(end - s - 2)) {
                s = end;
                continue;
            }
        }
        out += *s;
    }
    return out;
}

std::string terminfo_string(const char* name) {
    const char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
    return terminfo_drop_padding(s);
}
}  // namespace

TerminfoResult terminfo_caps_load(int fd, RenderCaps& caps) {
    int err = 0;
    if (setupterm(nullptr, fd, &err) != 0) return TerminfoResult::unknown;
    std::string cup = terminfo_string("cup");
    if (cup.empty()) return TerminfoResult::no_cursor;
    // tiparm keeps its result in a static buffer: copy it out at once.
    caps.cup = [cup](int row, int col) { return std::string(tiparm(cup.c_str(), row, col)); };
    std::string setaf = terminfo_string("setaf"), setab = terminfo_string("setab");
    caps.setaf = nullptr;
    caps.setab = nullptr;
    if (!setaf.empty()) caps.setaf = [setaf](int c) { return std::string(tiparm(setaf.c_str(), c)); };
    if (!setab.empty()) caps.setab = [setab](int c) { return std::string(tiparm(setab.c_str(), c)); };
    caps.clear = terminfo_string("clear");
    caps.el = terminfo_string("el");
    caps.civis = terminfo_string("civis");
    caps.cnorm = terminfo_string("cnorm");
    caps.sgr0 = terminfo_string("sgr0");
    caps.bold = terminfo_string("bold");
    caps.blink = terminfo_string("blink");
    caps.rev = terminfo_string("rev");
    caps.bel = terminfo_string("bel");
    caps.smcup = terminfo_string("smcup");
    caps.rmcup = terminfo_string("rmcup");
    if (caps.bel.empty()) caps.bel.assign(1, '\a');
    int colors = tigetnum("colors");
    caps.colors = (colors > 0 && caps.setaf && caps.setab) ? colors : 0;
    return TerminfoResult::loaded;
}
