// The two files of a run as kordix holds them. The source and the backup are each
// locked against a second kordix from their first opening to the end of the run. The
// backup is a regular file (an existing one, or a new one with the source's permission
// bits), never the source and never reached through a symbolic link, and it is emptied
// only once all that is settled. The source is emptied only when the reopened backup is
// the very file written, holding exactly the bytes copied, and only the file that was
// locked is ever rewritten.
#pragma once

#include "pc/dos/dosfile.h"
#include "pc/dos/file_lock.h"

namespace kordix {

class RunFiles {
public:
    enum class Refusal { None, CantOpen, InUse, Link, NotRegular, SameAsSource };

    // The source for reading, locked.
    Refusal open_source(const char* name, DosReader& source);
    // The backup for writing, checked, locked, then emptied. After open_source.
    Refusal open_backup(const char* name, DosWriter& backup);
    // The backup was written, synced and closed: what it holds.
    void backup_written(const FileDigest& written) { backup_digest_ = written; }
    // The backup for reading: false unless it is the file written, holding exactly
    // the bytes written.
    bool reopen_backup(const char* name, DosReader& backup);
    // The source for writing, emptied: false (nothing emptied) unless it is the source
    // that was locked.
    bool reopen_source(const char* name, DosWriter& source);
    // After a failed rewrite: the bytes of the reopened backup back into the source,
    // synced. False when that failed too, or the copy is not what was backed up.
    bool restore_source(const char* name, const DosReader& backup);

private:
    FileLock source_lock_, backup_lock_;
    FileInfo source_info_, backup_info_;
    FileDigest backup_digest_;
};

// A refusal's message: head + the file's name + tail.
struct RefusalText {
    const char* head;
    const char* tail;
};
RefusalText source_refusal_text(RunFiles::Refusal refusal);
RefusalText backup_refusal_text(RunFiles::Refusal refusal);

}  // namespace kordix
