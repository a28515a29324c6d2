// The two files of a run as kordix holds them. The source and the backup are each
// locked against a second kordix from their first opening to the end of the run. The
// backup is always written as a new regular file with the source's permission bits
// (and owner, where the run may give it), under a temporary name that is renamed onto
// the backup's name once the copy is synced, never into an existing file and never
// through a symbolic link. The source is emptied only when the reopened backup is the
// very file written and a read of it found exactly the source's bytes, once a record
// of the rewrite is on disk; only the file that was locked is ever rewritten.
#pragma once
#include <string>

#include "pc/dos/dosfile.h"
#include "pc/dos/file_copy.h"
#include "pc/dos/file_lock.h"
#include "pc/dos/new_file.h"
#include "renumber/rewrite_record.h"

namespace kordix {

class RunFiles {
public:
    enum class Refusal { None, CantOpen, InUse, Link, NotRegular, SameAsSource, LockFailed, CantPlace, CutShort };

    explicit RunFiles(VersionControl control = VersionControl::None) : control_(control) {}

    // The source for reading, locked; CutShort when an earlier rewrite of it was cut
    // short (its note in cut_short()).
    Refusal open_source(const char* name, DosReader& source);
    // The backup's new file for writing, locked. After open_source.
    Refusal open_backup(UndoStack& undo, const char* name, DosWriter& backup);
    // The source's bytes copied into the backup's file (not synced), then the source's
    // digest read: what the backup must be found to hold.
    FileCopy copy_source(DosReader& source, DosWriter& backup);
    // The written backup goes onto its name (an old one kept as the version control
    // says); nothing changes when that is refused.
    Refusal place_backup();
    // The backup for reading: false unless it is the file written.
    bool reopen_backup(const char* name, DosReader& backup);
    // What a read of the whole reopened backup found: true when it is exactly the
    // source's bytes as copied.
    bool backup_holds(const FileDigest& read) const { return read == backup_digest_; }
    // The record that the source is about to be rewritten from the backup.
    bool record_rewrite(const char* source_name, const char* backup_name);
    // The rewritten (or restored) source is whole and synced: the record goes.
    Result<void> rewrite_done() { return record_.remove(); }
    // The source for writing, emptied: false (nothing emptied) unless it is the source
    // that was locked.
    bool reopen_source(const char* name, DosWriter& source);
    // After a failed rewrite: the bytes of the backup back into the source, synced.
    // False when that failed too, or the copy is not what was backed up.
    bool restore_source(Signals& signals, const char* name);

    // Why the last refusal or failure happened.
    int error() const { return error_; }
    const RewriteNote& cut_short() const { return cut_short_; }

private:
    VersionControl control_;
    FileLock source_lock_, old_backup_lock_, backup_lock_;
    FileInfo source_info_, backup_info_;
    FileDigest backup_digest_;
    NewFile backup_file_;
    RewriteRecord record_;
    RewriteNote cut_short_;
    int error_ = 0;
};

// The bytes of from copied over the (emptied) file of to, synced and closed: true when
// all went through and the bytes copied are expected.
bool copy_back(int from, DosWriter& to, const FileDigest& expected);

// A refusal's message: head + the file's name + tail (+ the reason, with_reason).
struct RefusalText {
    const char* head;
    const char* tail;
    bool with_reason = false;
};
RefusalText source_refusal_text(RunFiles::Refusal refusal);
RefusalText backup_refusal_text(RunFiles::Refusal refusal);

// The two sentences that refuse a source whose rewrite was cut short: where its
// original is, and how to put it back.
struct CutShortText {
    std::string where, how;
};
CutShortText cut_short_text(const char* source_name, const RewriteNote& note);

}  // namespace kordix
