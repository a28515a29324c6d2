// The printer check before a listing: reads LPT1's status and, when the printer isn't
// ready, lets the user choose in the " PRINTER ERROR " window.
#pragma once
#include <cstdint>

// 1 ready (at once or after Retry), 2 Ignore, -1 Abort, 0 not ready and the window
// could not be opened.
int check_printer();

// Where the status byte comes from: the printer device normally; tests put their own.
extern uint8_t (*read_printer_status)();
