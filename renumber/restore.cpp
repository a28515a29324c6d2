/*
 * Puts a source file back from its backup after a renumbering of it was cut short. The source is
 * opened and locked before the record of the rewrite is looked up, and that record names the
 * backup and the digest it must have. Only when the backup matches is the source emptied and
 * copied over. Each way out prints one line and returns a status.
 */
#include "renumber/restore.h"

#include <cstring>
#include <string>

#include "pc/dos/dosfile.h"
#include "pc/dos/file_lock.h"
#include "pc/process/signals.h"
#include "pc/term/console.h"
#include "renumber/rewrite_record.h"
#include "renumber/run_files.h"
#include "renumber/status.h"
#include "screen/runtime.h"

namespace kordix {
namespace {

Status said(Runtime& rt, Status status, const std::string& text) {
    rt.console.puts(2, text.c_str());
    rt.console.puts(2, "\n");
    return status;
}

// The text brings its own lead and full stop, as in ": No such file or directory.", so callers end
// their message with it.
std::string reason(int error) { return std::string(": ") + std::strerror(error) + "."; }

}  // namespace

Status restore_program(Runtime& rt, const Settings& settings) {
    const std::string name = settings.source_name;
    DosWriter source(rt.signals);
    DosWriter::How how;
    how.follow_links = true;  // the source as the user names it, as the run takes it
    how.create = false;
    // The old bytes must stay until the backup has been checked, since the refusals below end with
    // nothing restored.
    if (!source.open_without_emptying(name.c_str(), how) || !file_info(source.descriptor()).value_or({}).regular())
        return said(rt, Status::CantOpenSource, "Unable to open source file " + name + " for writing.");
    FileLock lock;
    Result<FileLock::Take> taken = lock.take(source.descriptor());
    if (!taken)
        return said(rt, Status::CantOpenSource, "Source file " + name + " can't be locked" + reason(taken.error()));
    if (*taken == FileLock::Take::InUse)
        return said(rt, Status::CantOpenSource, "Source file " + name + " is in use by another kordix.");
    RewriteNote note;
    Result<RewriteRecord::Found> found = RewriteRecord::find(name.c_str(), note);
    if (!found)
        return said(rt, Status::CantOpenSource, "The record of the rewrite of " + name + " can't be locked" + reason(found.error()));
    // Only CutShort goes on to use the note.
    switch (*found) {
    case RewriteRecord::Found::None:
        return said(rt, Status::NothingToRestore, "No renumbering of " + name + " was cut short: nothing restored.");
    case RewriteRecord::Found::Live:
        return said(rt, Status::CantOpenSource, "Source file " + name + " is in use by another kordix.");
    case RewriteRecord::Found::CutShort:
        break;
    }
    const std::string& backup_name = note.backup_name;
    DosReader backup(rt.signals);
    if (Result<void> opened = backup.open(note.backup_path.c_str()); !opened)
        return said(rt, Status::CantReopenBackup, "Unable to open backup file " + backup_name + " for reading" + reason(opened.error()));
    // A backup changed since the note was made has another digest, and one that can't be read is
    // refused as well.
    if (Result<FileDigest> held = file_digest(backup.signals(), backup.descriptor()); !held || *held != note.digest)
        return said(rt, Status::CantReopenBackup, "Backup file " + backup_name + " is not the original of " + name + ": nothing restored.");
    // From here on the source is rewritten: an interrupt waits until it is whole.
    if (rt.signals.pending()) rt.signals.dispatch();
    // No return may stand between this and the release below, or the hold would outlast the
    // restore.
    rt.signals.hold_exit(true);
    bool restored = source.empty() && copy_back(backup.descriptor(), source, note.digest);
    // The record goes last: after a failed copy it stays, so a later run can find it and try
    // again.
    if (restored) (void)RewriteRecord::remove_found(name.c_str());
    rt.signals.hold_exit(false);
    if (!restored) return said(rt, Status::RewriteFailed, "Error in writing source file " + name + ".  Original is in " + backup_name);
    return said(rt, Status::Done, "Source file " + name + " restored from " + backup_name + ".");
}

}  // namespace kordix
