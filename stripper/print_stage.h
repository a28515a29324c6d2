// The print stage after the report: prints the source and/or the target when asked.
#pragma once

class Runtime;
#include "stripper/settings.h"

namespace veltra {

// False when the printer was refused, being the source or the target file: nothing
// printed, and the run ends with status 1. A printer that fails while printing is
// reported and leaves the status alone.
// refused_before: what print_refusal said before the run, when the target the printer
// led to was then replaced by a new file.
bool print_stage(Runtime& rt, const Settings& settings, const char* refused_before = nullptr);
// Why the printer must not be used (it is the source or the target file), or nullptr.
const char* print_refusal(const Runtime& rt, const Settings& settings);

}  // namespace veltra
