// Which kind of line a device name means.
#include "pc/devices/line_io.h"
#include "pc/devices/tty_line.h"

std::unique_ptr<LineIo> line_for_device(const std::string&) { return std::make_unique<TtyLine>(); }
