// The restart's glue to the run: the plan from the source file, and its texts.
#include "stripper/restart_run.h"

#include <cerrno>
#include <cstring>

#include "pc/process/lifecycle.h"
#include "pc/term/console.h"
#include "screen/exit.h"
#include "stripper/veltra.h"

namespace veltra {

// A const at namespace scope is local to its file by default; the extern declaration in the header
// is what lets other files link to it.
const char msg_restart_needs_file[] = "the source is no file (a restart reads it twice)";

bool source_read_twice(const DosReader& source) { return file_info(source.descriptor()).value_or({}).regular(); }

// Reads through a second DosReader. On Linux, opening /dev/fd/N for a regular file gives a new
// open file with its own offset, so source keeps its position for the send.
Result<void> plan_source_restart(const DosReader& source, const Settings& settings, restart::RestartPlan& plan) {
    // The open file anew, from its start, whatever name (or standard input) it came by.
    DosReader again(source.signals());
    std::string path = "/dev/fd/" + std::to_string(source.descriptor());
    if (Result<void> opened = again.open(path.c_str()); !opened) return opened;
    // Both files are looked up by open descriptor, not by name, so the comparison is between the
    // two that are really being read.
    Result<FileInfo> a = file_info(source.descriptor());
    if (!a) return Errno(a.error());
    Result<FileInfo> b = file_info(again.descriptor());
    if (!b) return Errno(b.error());
    if (!a->same_file(*b)) return Errno(ESTALE);  // the name now leads to another file
    plan = restart::plan_restart(again, settings.restart, settings.whole_file);
    // The plan is already filled at this point, even if the reading broke off early, so a caller
    // may use it only when the result is good.
    return again.status();
}

// Needs at least one refusal, since front() of an empty vector is undefined. If force skips them
// all, the first one is returned anyway. The reference points into plan.refusals and lasts no
// longer than that vector's contents.
const restart::Refusal& first_refusal(const restart::RestartPlan& plan, bool force) {
    for (const restart::Refusal& r : plan.refusals)
        if (!force || !r.can_force) return r;
    return plan.refusals.front();
}

// Doesn't look at the force flag itself, so it is meant to be called only when force is set.
std::vector<std::string> skipped_notes(const restart::RestartPlan& plan) {
    std::vector<std::string> notes;
    for (const restart::Refusal& r : plan.refusals)
        if (r.can_force) notes.push_back("--force: skipped: " + r.text);
    return notes;
}

// The word "forced" needs both the flag and a failed check: force on a plan without refusals logs
// plain "from N48210".
std::string restart_log_text(const restart::RestartPlan& plan, bool force) {
    return "from " + plan.where + (force && !plan.refusals.empty() ? " forced" : "");
}

std::string dry_run_text(const restart::RestartPlan& plan) {
    std::string s;
    for (const restart::PreambleLine& l : plan.preamble) s += restart::annotated(l) + "\n";
    for (const restart::SentBlock& b : plan.first_blocks) s += b.text + " (line " + std::to_string(b.line) + ")\n";
    return s;
}

void run_dry_run(Runtime& rt, const Settings& settings) {
    const char* name = settings.source_name;
    DosReader source(rt.signals);
    if (name[0] == '\0') exit_with_message(rt, 1, 2, "veltra: --dry-run needs the source file's name.\n");
    if (Result<void> opened = source.open(open_name(name, false)); !opened) {
        std::string why = "veltra: unable to open file " + std::string(name) + ": " + std::strerror(opened.error()) + "\n";
        exit_with_message(rt, 1, 2, why.c_str());
    }
    restart::RestartPlan plan;
    // Checked before planning, because a pipe opened a second time would share its bytes with the
    // first reader instead of starting over.
    if (!source_read_twice(source)) {
        std::string why = "veltra: cannot restart at " + std::string(settings.restart_where()) + ": " +
                          msg_restart_needs_file + "\n";
        exit_with_message(rt, 1, 2, why.c_str());
    }
    if (Result<void> planned = plan_source_restart(source, settings, plan); !planned) {
        std::string why = "veltra: unable to read file " + std::string(name) + ": " + std::strerror(planned.error()) + "\n";
        exit_with_message(rt, 1, 2, why.c_str());
    }
    bool force = settings.restart.force;
    rt.undo.run_exit();  // the screen given back before the text
    if (plan.refused(force)) {
        for (const restart::Refusal& r : plan.refusals) {
            if (force && r.can_force) continue;
            std::string line = "veltra: cannot restart at " + plan.where + ": " + r.text + "\n";
            rt.console.write(2, line.data(), line.size());
        }
        exit_program(rt, 1);
    }
    // Past the check above, any refusal left is one that force skips. The notes go to standard
    // error and the plan to standard output, so redirected output holds the plan alone.
    if (force)
        for (const std::string& note : skipped_notes(plan)) {
            std::string line = "veltra: " + note + "\n";
            rt.console.write(2, line.data(), line.size());
        }
    std::string text = dry_run_text(plan);
    rt.console.write(1, text.data(), text.size());
    exit_program(rt, 0);
}

}  // namespace veltra
