// kordix --check: the program read as a renumbering with the given settings would read
// it, nothing written; what stands in its way reported as FILE:LINE: message lines.
#pragma once
#include "renumber/settings.h"

namespace kordix {

// Returns the exit status: 0 when nothing was found, 13 when something was, 2 when
// the program can't be read.
int check_program(const Settings& settings);

}  // namespace kordix
