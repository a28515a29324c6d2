// stty on an open line: the words as its arguments, the line as its standard input.
#pragma once
#include <string>

#include "pc/process/result.h"

class Signals;

// Done when stty accepted the words. Else EINVAL with the first line of its message
// (or why it couldn't run) in message.
Result<void> serial_run_stty(Signals& signals, int fd, const std::string& words, std::string& message);
