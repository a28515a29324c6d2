#include "renumber/reference_report.h"

namespace kordix {

PassSettings pass_settings(const Settings& settings) {
    PassSettings pass;
    pass.start_value = settings.start_value;
    pass.increment = settings.increment;
    pass.keep_blocking = settings.keep_blocking;
    pass.lathe = !settings.follow_references || settings.lathe_references;
    return pass;
}

ReferenceReport reference_report(const References& refs, bool followed) {
    ReferenceReport report;
    if (!followed) {
        const Reference* first = nullptr;
        if (size_t moved = refs.moved(&first)) {
            std::string text = first->text;
            report.lines.push_back("Warning: " + std::to_string(moved) +
                                   " references to block numbers were not changed (line " +
                                   std::to_string(first->line) + ": " + text + ").  Use --targets.");
        }
        return report;
    }
    for (const Reference& r : refs.list()) {
        RefState state = refs.state(r);
        if (state == RefState::Kept || state == RefState::Moved) continue;
        report.lines.push_back(refs.message(r));
        report.status = STATUS_REFERENCES_LEFT;
    }
    return report;
}

}  // namespace kordix
