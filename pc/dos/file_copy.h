// A whole file copied into a writer's file inside the kernel where the file system
// lets it: a reflink (FICLONE) shares the blocks, else copy_file_range copies them
// without passing through the program, else blocks are read and written. Memory stays
// constant whatever the size; the writer's signals are looked at between the pieces.
#pragma once
#include <cstdint>

#include "pc/dos/dosfile.h"

struct FileCopy {
    enum class End { Done, ReadFailed, WriteFailed };
    End end = End::Done;
    int error = 0;       // errno of the failure
    uint64_t bytes = 0;  // copied
};

// Every byte of the file behind from, from its start, appended to out's file, which
// holds nothing buffered afterwards (from's position stays). A failure of the kernel's
// copy is copied on by reads and writes, so that a failed read and a failed write are
// told apart. out is not synced. With digest, every byte of from copied also goes into
// it: the blocks are then read here, digested and written (a reflink is read back for
// the digest), as the kernel's copy would need a read of the same bytes after it.
FileCopy file_copy(int from, DosWriter& out, Digester* digest = nullptr);
