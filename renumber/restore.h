// kordix --restore FILE: after a renumbering that was cut short (kill -9, a power
// cut), the original named by the record of that rewrite is checked against the
// record's digest, copied back into the source in place (the same file, so its links
// and owner stay), synced, and the record removed.
#pragma once
#include "renumber/settings.h"
#include "renumber/status.h"

namespace kordix {

// Returns the exit status: 0 restored; 2 the source can't be opened, locked or is in
// use; 7 the backup can't be read or is not the recorded original; 12 the copy back
// failed (the original is still in the backup); 16 no rewrite of it was cut short.
Status restore_program(Runtime& rt, const Settings& settings);

}  // namespace kordix
