// What a run says about the references to blocks once it has renumbered: the warning
// about those it left pointing elsewhere, and the references a --targets run could
// not follow.
#pragma once
#include <string>
#include <vector>

#include "renumber/references.h"
#include "renumber/renumber_pass.h"
#include "renumber/settings.h"
#include "renumber/status.h"

namespace kordix {


// The pass settings of a run: references of the lathe cycles are always noted, for
// the warning, but followed only with --targets=lathe.
PassSettings pass_settings(const Settings& settings);

// Which references a run follows: none, all but the lathe cycles' (--targets), or all
// (--targets=lathe).
struct Following {
    bool references = false;
    bool lathe = false;
};
Following following(const Settings& settings);
bool follows(const Following& following, const Reference& reference);

struct ReferenceReport {
    Status status = Status::Done;    // or ReferencesLeft: a complete run left references it could not follow
    std::vector<std::string> lines;  // each a line of its own; the first is shown in the menu
};
ReferenceReport reference_report(const References& refs, const Following& following);

}  // namespace kordix
