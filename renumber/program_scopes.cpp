/*
 * Records which program calls which number, and from that finds the program whose blocks a return
 * refers to. A call is filed under the program started last, so programs and calls must come in
 * reading order, and return_scope is final only once the whole file has been read.
 */
#include "renumber/program_scopes.h"

#include <algorithm>
#include <cstdio>

namespace kordix {

uint32_t ProgramScopes::start_program(bool has_number, int64_t number) {
    programs_.push_back(Program{has_number, number});
    current_ = uint32_t(programs_.size() - 1);
    return current_;
}

void ProgramScopes::call(int64_t number) {
    std::pair<int64_t, uint32_t> pair{number, current_};
    auto it = std::lower_bound(calls_.begin(), calls_.end(), pair);
    if (it == calls_.end() || *it != pair) calls_.insert(it, pair);
}

// Counts calling programs, not calls, because each pair is stored once. The search key with caller
// 0 lands on the number's first pair.
size_t ProgramScopes::callers(uint32_t program) const {
    if (program >= programs_.size() || !programs_[program].has_number) return 0;
    int64_t number = programs_[program].number;
    auto first = std::lower_bound(calls_.begin(), calls_.end(), std::pair<int64_t, uint32_t>{number, 0});
    size_t n = 0;
    for (auto it = first; it != calls_.end() && it->first == number; ++it) ++n;
    return n;
}

uint32_t ProgramScopes::return_scope(uint32_t program) const {
    switch (callers(program)) {
    case 0:
        return program;
    case 1:
        // With one caller, the first pair for the number is the only one, and its second half is
        // the caller's index.
        return std::lower_bound(calls_.begin(), calls_.end(),
                                std::pair<int64_t, uint32_t>{programs_[program].number, 0})
            ->second;
    default:
        return NO_SCOPE;
    }
}

std::string ProgramScopes::name(uint32_t program) const {
    char text[32];
    if (program < programs_.size() && programs_[program].has_number)
        std::snprintf(text, sizeof text, "O%04lld", static_cast<long long>(programs_[program].number));
    else
        std::snprintf(text, sizeof text, "program %u", unsigned(program) + 1);
    return text;
}

}  // namespace kordix
