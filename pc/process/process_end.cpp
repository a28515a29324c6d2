/*
 * Ends the real process with the given status.
 */
#include "pc/process/process_end.h"

#include <cstdlib>

// std::exit runs atexit handlers, but destroys no caller's locals.
void ExitProcess::end(int status) { std::exit(status); }
