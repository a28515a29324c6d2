// The stripping pass: the program body between the first two '%' of the source, without
// comments, tabs as single blanks, to the target file and/or the auxiliary device.
#pragma once
#include <cstdint>
#include <string_view>

#include "pc/dos/dosfile.h"

class SerialPort;

namespace veltra {

enum class StripEnd {
    Counted,         // the body ended at the second '%'; the rest was counted
    EofInBlock,      // the source ended inside a { } comment
    EofBeforeClose,  // the source ended before the closing '%'
    TargetFailed,    // a write to the target file failed
    AuxFailed,       // the auxiliary device could not be opened or written
    ReadFailed,      // a read of the source failed (the reader's errno in the source)
};

struct StripResult {
    StripEnd end;
    unsigned percent_count;  // '%' characters counted; saturates at UINT_MAX, never wraps
};

// target may be null (no target file); aux, when given, gets the same bytes (the
// auxiliary device). The streams are left open for the caller (the target flushed).
// A failed write ends the pass at once; the target keeps what was written. With
// whole_file, a source without any '%' is stripped as if it were all body, framed by
// '%' lines.
//
// A restarted pass begins at start: its head goes out in place of the opening '%' (the
// '%', a line end and the preamble), and the body is stripped on from the restart
// block's offset; what lies before it is read but not written.
struct StripStart {
    std::string_view head;
    uint64_t offset = 0;
};
StripResult strip_program(DosReader& source, DosWriter* target, SerialPort* aux, bool whole_file = false,
                          const StripStart* start = nullptr);

}  // namespace veltra
