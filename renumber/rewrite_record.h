// The record that a source is being rewritten from its backup: a small file beside
// the source (".NAME.kordix"), written and synced before the source is emptied and
// removed only once the rewritten source is synced, so that a run cut short (kill -9,
// a power cut) leaves word of where the original is. Its writer holds a lock on it
// for as long as it runs: a record that nobody holds is a rewrite that was cut short.
#pragma once
#include <string>

#include "pc/dos/file_digest.h"
#include "pc/dos/file_lock.h"
#include "pc/process/result.h"

namespace kordix {

struct RewriteNote {
    std::string backup_name;  // as the run named it
    std::string backup_path;  // the same from the root, for a run started elsewhere
    FileDigest digest;        // what the backup holds
};

class RewriteRecord {
public:
    enum class Found { None, Live, CutShort };

    // What stands beside the source: the note of a record nobody holds in note. A
    // record that can't be opened or its lock probed is the errno.
    static Result<Found> find(const char* source_name, RewriteNote& note);
    // Writes the record, synced and locked.
    Result<void> write(const char* source_name, const RewriteNote& note);
    // The rewritten source is whole and on disk: the record goes.
    Result<void> remove();
    // A record found cut short goes, once its source is whole again.
    static Result<void> remove_found(const char* source_name);

private:
    std::string path_;
    FileLock lock_;
};

}  // namespace kordix
