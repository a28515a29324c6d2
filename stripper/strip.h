// The stripping pass: the program body between the first two '%' of the source, without
// comments, tabs as single blanks, to the target file and/or the auxiliary device.
#pragma once
#include "pc/dos/dosfile.h"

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

// target may be null (no target file); transmit sends the same bytes to the
// auxiliary device. The streams are left open for the caller (the target flushed).
// A failed write ends the pass at once; the target keeps what was written. With
// whole_file, a source without any '%' is stripped as if it were all body, framed by
// '%' lines.
StripResult strip_program(DosReader& source, DosWriter* target, bool transmit, bool whole_file = false);
