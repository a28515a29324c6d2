// A file written under a temporary name in its final directory and put in place by
// a rename once it is complete and synced: whoever opens the name meets the old file
// or the whole new one, never a part; other links of an old file keep their content;
// a file of another user is never written into (the rename is refused instead).
#pragma once
#include <string>

#include "pc/dos/dosfile.h"
#include "pc/dos/version_control.h"

class UndoStack;

class NewFile {
public:
    NewFile() = default;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile() { abandon(); }

    // Creates the temporary file beside name (a DOS name) with how.mode under the
    // umask, exclusively, and opens out on it. With like, the file gets like's owner
    // and group where the process may give them (as cp -p).
    Result<void> create(UndoStack& undo, const char* name, DosWriter& out, DosWriter::How how, const FileInfo* like = nullptr);
    // The temporary file, written, synced and closed by the caller, goes onto the name,
    // the file there first kept as control says. On a failure the temporary file is
    // removed, the name untouched.
    Result<void> place(VersionControl control = VersionControl::None);
    // Removes the temporary file unless it was placed.
    void abandon();
    const std::string& path() const { return path_; }
    bool pending() const { return !temp_.empty(); }

private:
    // No temporary file any more: nothing for the end to remove.
    void forget();

    std::string path_, temp_;
    UndoStack* undo_ = nullptr;  // holds the removal of the temporary file
};

// A name at which an existing file would be replaced by a new one: fails when it is a
// regular file that this process could not write, as a write in place was refused
// before.
Result<void> new_file_may_replace(const char* name);
