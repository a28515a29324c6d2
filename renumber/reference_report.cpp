/*
 * Turns the run's settings into those of the renumbering pass, and the noted references into lines
 * for the user. The report reads each reference's state, so it has to come after the references
 * are sealed and the new numbers learned.
 */
#include "renumber/reference_report.h"

namespace kordix {

PassSettings pass_settings(const Settings& settings) {
    PassSettings pass;
    pass.start_value = settings.start_value;
    pass.increment = settings.increment;
    pass.keep_blocking = settings.keep_blocking;
    pass.lathe = true;
    pass.follow_lathe = settings.lathe_references;
    pass.whole_file = settings.whole_file;
    pass.per_program = settings.per_program;
    return pass;
}

Following following(const Settings& settings) { return {settings.follow_references, settings.lathe_references}; }

bool follows(const Following& following, const Reference& reference) {
    return following.references && (reference.kind != RefKind::Lathe || following.lathe);
}

ReferenceReport reference_report(const References& refs, const Following& following) {
    ReferenceReport report;
    size_t left = 0;
    const Reference* first = nullptr;
    for (const Reference& r : refs.list()) {
        // A reference that isn't followed matters only when its old number no longer fits its
        // block; these are counted into one warning and leave the status as it is.
        if (!follows(following, r)) {
            if (refs.points_elsewhere(r) && left++ == 0) first = &r;
            continue;
        }
        RefState state = refs.state(r);
        // Kept and Moved mean that exactly one block was found; the other states each get a line
        // and change the status.
        if (state == RefState::Kept || state == RefState::Moved) continue;
        report.lines.push_back(refs.message(r));
        report.status = Status::ReferencesLeft;
    }
    // The warning names the option that would follow the first reference it names.
    if (left != 0) {
        const char* option = first->kind == RefKind::Lathe ? "--targets=lathe" : "--targets";
        report.lines.push_back("Warning: " + std::to_string(left) + " references to block numbers were not changed (line " +
                               std::to_string(first->line) + ": " + first->text + ").  Use " + option + ".");
    }
    return report;
}

}  // namespace kordix
