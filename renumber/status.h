// kordix's exit statuses, one type made from the one list (statuses.def).
#pragma once

#include "screen/exit.h"

namespace kordix {

enum class Status : int {
#define KORDIX_STATUS(number, name, when) name = number,
#include "renumber/statuses.def"
#undef KORDIX_STATUS
};

// Ends the program with the status (screen/exit's way out).
[[noreturn]] inline void exit_program(Runtime& rt, Status status) { ::exit_program(rt, int(status)); }

}  // namespace kordix
