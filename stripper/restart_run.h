// veltra's restarted send: the plan read from the source, what --dry-run prints, and
// the notes of --force.
#pragma once

class Runtime;
#include <string>

#include "pc/dos/dosfile.h"
#include "stripper/restart/restart_plan.h"
#include "stripper/settings.h"

namespace veltra {

// A restart reads its source twice: it must be a regular file (not a pipe or a FIFO).
bool source_read_twice(const DosReader& source);
extern const char msg_restart_needs_file[];

// Plans the restart on a reading of its own of the file that source holds open. Fails
// when it can't be read.
Result<void> plan_source_restart(const DosReader& source, const Settings& settings, restart::RestartPlan& plan);

// The first check that refuses the restart, for the fatal window.
const restart::Refusal& first_refusal(const restart::RestartPlan& plan, bool force);

// "--force: skipped: line 2890: cutter compensation G41 is on", one for each check skipped.
std::vector<std::string> skipped_notes(const restart::RestartPlan& plan);

// What the log records: "from N48210", "from line 2917 forced".
std::string restart_log_text(const restart::RestartPlan& plan, bool force);

// The preamble with its sources and the first blocks sent, one a line.
std::string dry_run_text(const restart::RestartPlan& plan);

// --dry-run: prints the plan on standard output and ends the program (status 0), or
// the refusals on standard error (status 1); sends and writes nothing.
[[noreturn]] void run_dry_run(Runtime& rt, const Settings& settings);

}  // namespace veltra
