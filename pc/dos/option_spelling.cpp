/*
 * Measures each listed option against the argument by edit distance and keeps the nearest one that
 * is close enough. A value after '=' is left out of the measure for options that take one and put
 * back behind the result, so "/ovject=a.o" against "/object=" costs one edit and gives
 * "/object=a.o".
 */
#include "pc/dos/option_spelling.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "pc/dos/fold.h"

namespace {

// Edits (insert, delete, change, swap of neighbours) from a to b, case aside.
size_t distance(std::string_view a, std::string_view b) {
    std::vector<size_t> before(b.size() + 1), row(b.size() + 1), now(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        now[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            bool same = fold_upper(a[i - 1]) == fold_upper(b[j - 1]);
            now[j] = std::min({row[j] + 1, now[j - 1] + 1, row[j - 1] + (same ? 0 : 1)});
            if (i > 1 && j > 1 && fold_upper(a[i - 1]) == fold_upper(b[j - 2]) &&
                fold_upper(a[i - 2]) == fold_upper(b[j - 1]))
                now[j] = std::min(now[j], before[j - 2] + 1);
        }
        // Three rows are enough: before becomes the row two back that a swap of neighbours reads,
        // row the last one, and the oldest is reused as scratch.
        before.swap(row);
        row.swap(now);
    }
    return row[b.size()];
}

std::string_view name_of(std::string_view option) { return option.substr(0, option.find('=')); }

}  // namespace

std::string option_closest(const char* arg, std::initializer_list<const char* const*> lists) {
    std::string_view given(arg);
    std::string best;
    size_t best_distance = SIZE_MAX;
    for (const char* const* list : lists) {
        for (; *list != nullptr; ++list) {
            std::string_view option(*list);
            bool takes_value = !option.empty() && option.back() == '=';
            size_t eq = given.find('=');
            std::string_view compared = takes_value && eq != std::string_view::npos ? given.substr(0, eq + 1) : given;
            size_t d = distance(compared, option);
            // Two edits pass for any option, more from 12 characters on (12 / 4 = 3); a name
            // within one edit passes too, whatever follows the '='.
            bool close = d <= std::max<size_t>(2, option.size() / 4) ||
                         distance(name_of(given), name_of(option)) <= 1;
            if (!close || d >= best_distance) continue;
            best_distance = d;
            best = std::string(option);
            if (takes_value && eq != std::string_view::npos) best += given.substr(eq + 1);
        }
    }
    return best;
}
