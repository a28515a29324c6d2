// kordix --check: each program read once as a renumbering with the given settings would
// read it, nothing written; what stands in its way reported as FILE:LINE: message lines, and
// what a renumbering would change in it as FILE:LINE: note: lines.
#pragma once
#include "renumber/settings.h"
#include "renumber/status.h"

namespace kordix {

// Returns the exit status: Done when no program has a fault (notes aside),
// ReferencesLeft when one has, CantOpenSource when one can't be read (the others are
// checked all the same).
Status check_program(Runtime& rt, const Settings& settings);

}  // namespace kordix
