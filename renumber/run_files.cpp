#include "renumber/run_files.h"

#include <cerrno>

#include "pc/dos/file_name.h"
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

// A failed lock keeps its errno in error.
RunFiles::Refusal lock_refusal(const Result<FileLock::Take>& taken, int& error) {
    if (!taken) {
        error = taken.error();
        return RunFiles::Refusal::LockFailed;
    }
    return *taken == FileLock::Take::InUse ? RunFiles::Refusal::InUse : RunFiles::Refusal::None;
}

// The file an open reader holds, when it is a regular one; else the errno.
Result<FileInfo> regular_file(const DosReader& in) {
    Result<FileInfo> info = file_info(in.descriptor());
    if (info && !info->regular()) return Errno(EINVAL);
    return info;
}

}  // namespace

RunFiles::Refusal RunFiles::open_source(const char* name, DosReader& source) {
    // Only a regular file can be renumbered in place: a device or a FIFO would feed
    // the backup without end, or lose what it gave.
    Result<FileInfo> info = Errno(EBADF);
    if (Result<void> opened = source.open(name); !opened)
        info = Errno(opened.error());
    else
        info = regular_file(source);
    if (!info) {
        error_ = info.error();
        (void)source.close();
        return Refusal::CantOpen;
    }
    source_info_ = *info;
    Refusal refusal = lock_refusal(source_lock_.take(source.descriptor()), error_);
    // The lock held, no other run is at it: a record left beside it is a rewrite cut short.
    if (refusal == Refusal::None) {
        Result<RewriteRecord::Found> found = RewriteRecord::find(name, cut_short_);
        if (!found) {
            error_ = found.error();
            refusal = Refusal::LockFailed;
        } else if (*found == RewriteRecord::Found::Live) {
            refusal = Refusal::InUse;
        } else if (*found == RewriteRecord::Found::CutShort) {
            refusal = Refusal::CutShort;
        }
    }
    if (refusal != Refusal::None) source.close();
    return refusal;
}

RunFiles::Refusal RunFiles::open_backup(UndoStack& undo, const char* name, DosWriter& backup) {
    // Something other than a regular file is not even opened: opening a device can
    // already do something, and a FIFO or a device would swallow the copy. An
    // existing backup is only looked at and locked, so that a run at it holds us
    // off; the copy goes into a new file.
    NameKind kind = dosfile_name_kind(name);
    if (Refusal refusal = kind_refusal(kind); refusal != Refusal::None) return refusal;
    if (kind == NameKind::Regular) {
        DosReader old(backup.signals());
        if (Result<void> may = new_file_may_replace(name); !may) {
            error_ = may.error();
            return Refusal::CantOpen;
        }
        if (Result<void> opened = old.open(name); opened) {
            Result<FileInfo> info = file_info(old.descriptor());
            if (!info) return Refusal::CantOpen;
            if (!info->regular()) return Refusal::NotRegular;
            if (info->same_file(source_info_)) return Refusal::SameAsSource;
            if (Refusal refusal = lock_refusal(old_backup_lock_.take(old.descriptor()), error_); refusal != Refusal::None)
                return refusal;
        } else if (opened.error() != EACCES) {  // a file we may replace but not read: the rename decides
            error_ = opened.error();
            return error_ == ELOOP ? Refusal::Link : Refusal::CantOpen;
        }
    }
    DosWriter::How how;
    how.mode = source_info_.permissions();
    if (Result<void> created = backup_file_.create(undo, name, backup, how, &source_info_); !created) {
        error_ = created.error();
        return Refusal::CantOpen;
    }
    Refusal refusal = Refusal::None;
    if (Result<FileInfo> info = file_info(backup.descriptor()); !info) {
        error_ = info.error();
        refusal = Refusal::CantOpen;
    } else {
        backup_info_ = *info;
        refusal = lock_refusal(backup_lock_.take(backup.descriptor()), error_);
    }
    if (refusal != Refusal::None) {
        (void)backup.close();
        backup_file_.abandon();
    }
    return refusal;
}

RunFiles::Refusal RunFiles::place_backup() {
    // The name may have become a link or a device since it was looked at: rename
    // replaces the name itself, so nothing behind it is written.
    if (Result<void> placed = backup_file_.place(control_); !placed) {
        error_ = placed.error();
        return Refusal::CantPlace;
    }
    return Refusal::None;
}

FileCopy RunFiles::copy_source(DosReader& source, DosWriter& backup) {
    // The kernel's copy passes no byte through here: the source is read for its digest
    // as it goes.
    Digester digest;
    FileCopy copy = file_copy(source.descriptor(), backup, &digest);
    backup_digest_ = digest.digest();
    return copy;
}

bool RunFiles::reopen_backup(const char* name, DosReader& backup) {
    if (backup.open(name)) {
        Result<FileInfo> info = regular_file(backup);
        if (info && info->same_file(backup_info_)) return true;
    }
    (void)backup.close();
    return false;
}

bool RunFiles::record_rewrite(const char* source_name, const char* backup_name) {
    RewriteNote note{backup_name, backup_file_.path(), backup_digest_};
    Result<void> written = record_.write(source_name, note);
    if (!written) error_ = written.error();
    return written.ok();
}

bool RunFiles::reopen_source(const char* name, DosWriter& source) {
    // The source may be a link the user named: it is followed, but only to the file
    // locked at the start; a name that went away is not made anew.
    DosWriter::How how;
    how.follow_links = true;
    how.create = false;
    if (!source.open_without_emptying(name, how)) return false;
    Result<FileInfo> info = file_info(source.descriptor());
    if (!info || !info->same_file(source_info_)) {
        (void)source.close();
        return false;
    }
    return source.empty().ok();
}

bool RunFiles::restore_source(Signals& signals, const char* name) {
    // The backup read afresh: the descriptor of a rewrite that failed reading it may
    // be in a bad way.
    DosReader backup(signals);
    if (!backup.open(backup_file_.path().c_str())) return false;
    Result<FileInfo> info = file_info(backup.descriptor());
    if (!info || !info->same_file(backup_info_)) return false;
    DosWriter source(signals);
    return reopen_source(name, source) && copy_back(backup.descriptor(), source, backup_digest_);
}

bool copy_back(int from, DosWriter& to, const FileDigest& expected) {
    Digester digest;
    bool copied = file_copy(from, to, &digest).end == FileCopy::End::Done;
    Result<void> synced = to.sync();
    return to.close() && copied && synced && digest.digest() == expected;
}

RefusalText source_refusal_text(RunFiles::Refusal refusal) {
    switch (refusal) {
    case RunFiles::Refusal::InUse:
        return {"Source file ", " is in use by another kordix."};
    case RunFiles::Refusal::LockFailed:
        return {"Source file ", " can't be locked: ", true};
    default:
        return {"Unable to open source file ", " for reading."};
    }
}

CutShortText cut_short_text(const char* source_name, const RewriteNote& note) {
    // The backup's name as that run gave it, unless it leads elsewhere from here.
    bool here = file_name_same_file(note.backup_name.c_str(), note.backup_path.c_str());
    return {std::string("The renumbering of ") + source_name + " was cut short; its original is " +
                (here ? note.backup_name : note.backup_path) + ".",
            std::string("kordix --restore ") + source_name + " puts it back."};
}

RefusalText backup_refusal_text(RunFiles::Refusal refusal) {
    switch (refusal) {
    case RunFiles::Refusal::InUse:
        return {"Backup file ", " is in use by another kordix."};
    case RunFiles::Refusal::Link:
        return {"Backup file ", " is a symbolic link."};
    case RunFiles::Refusal::NotRegular:
        return {"Backup file ", " is not a regular file."};
    case RunFiles::Refusal::LockFailed:
        return {"Backup file ", " can't be locked: ", true};
    case RunFiles::Refusal::CantPlace:
        return {"Backup file ", " can't be replaced: ", true};
    default:  // it can't be opened, or it is the source under another name
        return {"Unable to open backup file ", " for writing."};
    }
}

}  // namespace kordix
