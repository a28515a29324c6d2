// The interactive menu is still to come; until then a run without /R says so.
#include <cstdlib>

#include "pc/console.h"
#include "renumber/kordix.h"

namespace kordix {

void run_menu(char*, char*, char*, int16_t&, int16_t&, bool&) {
    console_puts(2, "kordix: the interactive menu is not built yet; use /R\n");
    std::exit(1);
}

}  // namespace kordix
