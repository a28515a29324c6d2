#include "pc/term/terminfo_caps.h"

#include <cstring>
#include <functional>
#include <string>
#include <utility>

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
// A capability with one number (a count or a column); empty when the terminal has none.
std::function<std::string(int)> terminfo_count(const char* name) {
    std::string fixed = terminfo_string(name);
    if (fixed.empty()) return nullptr;
    return [fixed](int n) { return std::string(tiparm(fixed.c_str(), n)); };
}

// The renderer's abilities by their terminfo names.
const std::pair<const char*, std::function<std::string(int)> RenderCaps::*> TERMINFO_COUNTS[] = {
    {"setaf", &RenderCaps::setaf}, {"setab", &RenderCaps::setab}, {"ech", &RenderCaps::ech},
    {"cuf", &RenderCaps::cuf},     {"hpa", &RenderCaps::hpa},
};
const std::pair<const char*, std::string RenderCaps::*> TERMINFO_STRINGS[] = {
    {"clear", &RenderCaps::clear}, {"el", &RenderCaps::el},       {"civis", &RenderCaps::civis},
    {"cnorm", &RenderCaps::cnorm}, {"sgr0", &RenderCaps::sgr0},   {"op", &RenderCaps::op},
    {"bold", &RenderCaps::bold},   {"blink", &RenderCaps::blink}, {"rev", &RenderCaps::rev},
    {"bel", &RenderCaps::bel},     {"smcup", &RenderCaps::smcup}, {"rmcup", &RenderCaps::rmcup},
};
}  // namespace

TerminfoResult terminfo_caps_load(int fd, RenderCaps& caps) {
    int err = 0;
    // setupterm makes a new terminal entry each time; the one it replaces is freed.
    TERMINAL* previous = cur_term;
    if (setupterm(nullptr, fd, &err) != 0) return TerminfoResult::Unknown;
    if (previous && previous != cur_term) del_curterm(previous);
    std::string cup = terminfo_string("cup");
    if (cup.empty()) return TerminfoResult::NoCursor;
    // tiparm keeps its result in a static buffer: copy it out at once.
    caps.cup = [cup](int row, int col) { return std::string(tiparm(cup.c_str(), row, col)); };
    for (const auto& [name, field] : TERMINFO_COUNTS) caps.*field = terminfo_count(name);
    for (const auto& [name, field] : TERMINFO_STRINGS) caps.*field = terminfo_string(name);
    caps.bce = tigetflag("bce") > 0;
    if (caps.bel.empty()) caps.bel.assign(1, '\a');
    int colors = tigetnum("colors");
    caps.colors = (colors > 0 && caps.setaf && caps.setab) ? colors : 0;
    return TerminfoResult::Loaded;
}
