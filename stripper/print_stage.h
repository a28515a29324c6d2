// The print stage after the report: prints the source and/or the target when asked.
#pragma once
#include "stripper/settings.h"

// False when the printer was refused, being the source or the target file: nothing
// printed, and the run ends with status 1. A printer that fails while printing is
// reported and leaves the status alone.
bool print_stage(const Settings& settings);
