#include "renumber/references.h"

#include <algorithm>
#include <cstdio>

namespace kordix {

void References::add(const Reference& reference) { list_.push_back(reference); }

void References::seal() {
    std::sort(list_.begin(), list_.end(),
              [](const Reference& a, const Reference& b) { return a.ordinal < b.ordinal; });
    targets_.clear();
    for (const Reference& r : list_)
        if (r.numeric) targets_.push_back(Target{r.target});
    std::sort(targets_.begin(), targets_.end(), [](const Target& a, const Target& b) { return a.number < b.number; });
    targets_.erase(std::unique(targets_.begin(), targets_.end(),
                               [](const Target& a, const Target& b) { return a.number == b.number; }),
                   targets_.end());
    targets_.shrink_to_fit();
    next_ = 0;
    sealed_ = true;
}

const References::Target* References::find(int32_t number) const {
    auto it = std::lower_bound(targets_.begin(), targets_.end(), number,
                               [](const Target& t, int32_t n) { return t.number < n; });
    return it != targets_.end() && it->number == number ? &*it : nullptr;
}

void References::learn(int32_t old_number, int32_t new_number) {
    // Called for every block: most numbers lie outside the targets' range.
    if (targets_.empty() || old_number < targets_.front().number || old_number > targets_.back().number) return;
    auto* target = const_cast<Target*>(find(old_number));
    if (!target) return;
    if (target->blocks++ == 0) target->new_number = new_number;
}

const Reference* References::at(uint64_t ordinal) {
    // Lookups come in reading order, so the search goes on from the last one.
    while (next_ < list_.size() && list_[next_].ordinal < ordinal) ++next_;
    return next_ < list_.size() && list_[next_].ordinal == ordinal ? &list_[next_] : nullptr;
}

RefState References::state(const Reference& reference) const {
    if (!reference.numeric) return RefState::NotNumber;
    const Target* target = find(reference.target);
    if (!target || target->blocks == 0) return RefState::NoBlock;
    if (target->blocks > 1) return RefState::Twice;
    return target->new_number == reference.target ? RefState::Kept : RefState::Moved;
}

int32_t References::new_number(const Reference& reference) const { return find(reference.target)->new_number; }

bool References::points_elsewhere(const Reference& reference) const {
    if (!reference.numeric) return false;
    const Target* target = find(reference.target);
    return target && target->blocks != 0 && target->new_number != reference.target;
}

std::string References::problem(const Reference& reference) const {
    char text[96];
    const char* written = reference.text;
    switch (state(reference)) {
    case RefState::NotNumber:
        std::snprintf(text, sizeof text, "%s: not a number", written);
        break;
    case RefState::NoBlock:
        std::snprintf(text, sizeof text, "%s: no block N%d", written, int(reference.target));
        break;
    case RefState::Twice:
        std::snprintf(text, sizeof text, "%s: N%d occurs twice", written, int(reference.target));
        break;
    case RefState::Moved:
        std::snprintf(text, sizeof text, "%s: N%d becomes N%04d", written, int(reference.target),
                      int(new_number(reference)));
        break;
    case RefState::Kept:
        std::snprintf(text, sizeof text, "%s", written);
        break;
    }
    return text;
}

std::string References::message(const Reference& reference) const {
    return "line " + std::to_string(reference.line) + ": " + problem(reference);
}

}  // namespace kordix
