// The printer check before a listing: reads LPT1's status and, when the printer isn't
// ready, lets the user choose in the " PRINTER ERROR " window.
#pragma once

class Runtime;
#include <cstdint>
#include <functional>

namespace veltra {

// Where the status byte comes from: the printer (Printer::status) normally.
using PrinterStatusRead = std::function<uint8_t()>;

enum class PrinterCheck {
    Ready,     // at once or after Retry
    Ignore,    // not ready, and the user chose Ignore
    Abort,     // not ready, and the user chose Abort
    NoWindow,  // not ready, and the error window could not be opened
};

// about: the file to be printed, named in the window's line without a screen.
PrinterCheck check_printer(Runtime& rt, const PrinterStatusRead& read_status, const char* about = nullptr);

}  // namespace veltra
