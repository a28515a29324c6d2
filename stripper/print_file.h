// One text file as a paginated listing for the printer: 60-line pages, each opened by
// a header with the file's name and the page number, tabs expanded to multiples of 8,
// CR LF line ends, a form feed between pages and after the last.
#pragma once

class Runtime;
#include <cstddef>
#include <functional>

#include "pc/dos/dosfile.h"
#include "stripper/printer_status.h"

class Printer;

namespace veltra {

// Receives the listing's bytes in order, in runs.
using PrintSink = std::function<void(const char* bytes, size_t n)>;

// The listing of what `in` still holds, headed with `name`.
void print_listing(DosReader& in, const char* name, const PrintSink& out);

// Prints the file on the printer after a status check: true when it was sent, false
// when it can't be opened or the user chose Abort at the printer error window.
bool print_file(Runtime& rt, const char* name, int* read_error = nullptr);
// The same into another sink, after a check of the status that read_status gives.
// read_error: the errno of a read that failed part-way (the listing is short), else 0.
bool print_file(Runtime& rt, const char* name, const PrintSink& out, const PrinterStatusRead& read_status, int* read_error = nullptr);

}  // namespace veltra
