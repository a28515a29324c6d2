// The renumbering pass over two DOS text streams, apart from any screen work: the
// head copied up to the first '%', the body's N words renumbered up to the second
// '%', the tail copied. It streams in constant memory.
#pragma once
#include <cstdint>

#include "pc/dos/dosfile.h"

namespace kordix {

struct PassSettings {
    int32_t start_val = 10;
    int32_t incrval = 10;
    bool fSaveBlock = true;
};

// How the pass ended; the values are the program's exit statuses.
enum class PassEnd : int {
    Complete = 0,
    NoFirstPercent = 8,  // the text ended before its first '%'
    EndAfterN = 9,       // ... where the rest of an N-word line was expected
    EndInBody = 10,      // ... before the second '%'
    EndAfterDollar = 11, // ... where the rest of a '$' comment line was expected
};

struct PassResult {
    PassEnd end;
    int32_t cLineVal;  // lines renumbered
};

// Rewrites fpbackup's text into fpsource. Neither stream is closed.
PassResult renumber_pass(DosReader& fpbackup, DosWriter& fpsource, const PassSettings& settings);

// Copies the rest of a text unchanged (line ends become CR LF, nothing after a
// Ctrl-Z): the backup copy and the pass's tail.
void copy_text(DosReader& in, DosWriter& out);

}  // namespace kordix
