#include "renumber/run_files.h"

#include <cerrno>

#include "renumber/kordix.h"

namespace kordix {
namespace {

// A name that is there and is not a regular file (a link counts as itself).
RunFiles::Refusal kind_refusal(NameKind kind) {
    switch (kind) {
    case NameKind::Link:
        return RunFiles::Refusal::Link;
    case NameKind::Other:
        return RunFiles::Refusal::NotRegular;
    default:
        return RunFiles::Refusal::None;
    }
}

}  // namespace

RunFiles::Refusal RunFiles::open_source(const char* name, DosReader& source) {
    // Only a regular file can be renumbered in place: a device or a FIFO would feed
    // the backup without end, or lose what it gave.
    if (!source.open(name) || !file_info(source.descriptor(), source_info_) || !source_info_.regular()) {
        source.close();
        return Refusal::CantOpen;
    }
    if (source_lock_.take(source.descriptor()) == FileLock::Result::InUse) {
        source.close();
        return Refusal::InUse;
    }
    return Refusal::None;
}

RunFiles::Refusal RunFiles::open_backup(const char* name, DosWriter& backup) {
    // Something other than a regular file is not even opened: opening a device can
    // already do something, and a FIFO or a device would swallow the copy. A missing
    // backup is made anew only if nothing took its name meanwhile; an existing one is
    // opened as it is.
    NameKind kind = dosfile_name_kind(name);
    if (Refusal refusal = kind_refusal(kind); refusal != Refusal::None) return refusal;
    DosWriter::How how;
    how.mode = source_info_.permissions();
    how.create = how.only_new = kind == NameKind::Missing;
    how.keep_digest = true;
    if (!backup.open_without_emptying(name, how)) {
        Refusal now = errno == ELOOP || errno == EEXIST ? kind_refusal(dosfile_name_kind(name)) : Refusal::None;
        return now != Refusal::None ? now : Refusal::CantOpen;
    }
    // What was opened decides, in case the name changed since it was looked at.
    Refusal refusal = Refusal::None;
    if (!file_info(backup.descriptor(), backup_info_))
        refusal = Refusal::CantOpen;
    else if (!backup_info_.regular())
        refusal = Refusal::NotRegular;
    else if (backup_info_.same_file(source_info_))
        refusal = Refusal::SameAsSource;
    else if (backup_lock_.take(backup.descriptor()) == FileLock::Result::InUse)
        refusal = Refusal::InUse;
    else if (!backup.empty())
        refusal = Refusal::CantOpen;
    if (refusal != Refusal::None) backup.close();
    return refusal;
}

bool RunFiles::reopen_backup(const char* name, DosReader& backup) {
    FileInfo info;
    FileDigest held;
    if (backup.open(name) && file_info(backup.descriptor(), info) && info.regular() &&
        info.same_file(backup_info_) && file_digest(backup.descriptor(), held) && held == backup_digest_)
        return true;
    backup.close();
    return false;
}

bool RunFiles::reopen_source(const char* name, DosWriter& source) {
    // The source may be a link the user named: it is followed, but only to the file
    // locked at the start; a name that went away is not made anew.
    DosWriter::How how;
    how.follow_links = true;
    how.create = false;
    if (!source.open_without_emptying(name, how)) return false;
    FileInfo info;
    if (!file_info(source.descriptor(), info) || !info.same_file(source_info_)) {
        source.close();
        return false;
    }
    return source.empty();
}

bool RunFiles::restore_source(const char* name, const DosReader& backup) {
    DosWriter source;
    if (!backup.is_open() || !reopen_source(name, source)) return false;
    FileDigest copied;
    bool read = file_digest(backup.descriptor(), copied, &source);
    bool synced = source.sync();
    return source.close() && read && synced && copied == backup_digest_;
}

RefusalText source_refusal_text(RunFiles::Refusal refusal) {
    if (refusal == RunFiles::Refusal::InUse) return {"Source file ", " is in use by another kordix."};
    return {"Unable to open source file ", " for reading."};
}

RefusalText backup_refusal_text(RunFiles::Refusal refusal) {
    switch (refusal) {
    case RunFiles::Refusal::InUse:
        return {"Backup file ", " is in use by another kordix."};
    case RunFiles::Refusal::Link:
        return {"Backup file ", " is a symbolic link."};
    case RunFiles::Refusal::NotRegular:
        return {"Backup file ", " is not a regular file."};
    default:  // it can't be opened, or it is the source under another name
        return {"Unable to open backup file ", " for writing."};
    }
}

}  // namespace kordix
