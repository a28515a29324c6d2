// veltra's exit statuses, one type made from the one list (statuses.def).
#pragma once

#include "screen/exit.h"

namespace veltra {

enum class VeltraStatus : int {
#define VELTRA_STATUS(number, name, when) name = number,
#include "stripper/statuses.def"
#undef VELTRA_STATUS
};

// The program's ends (screen/exit's way out) with one of its statuses.
using ::exit_program;
using ::exit_with_message;
[[noreturn]] inline void exit_program(Runtime& rt, VeltraStatus status) { exit_program(rt, int(status)); }
[[noreturn]] inline void exit_with_message(Runtime& rt, VeltraStatus status, int fd, const char* message) {
    exit_with_message(rt, int(status), fd, message);
}

}  // namespace veltra
