/*
 * Builds the new file under a random name in the target's directory, since a rename needs both
 * names on one file system. create() opens the file and registers its removal with the undo stack;
 * the caller fills and closes it; place() then keeps a backup and renames. Both place() and
 * abandon() end in forget(), which empties temp_, the sign that a file is pending.
 */
#include "pc/dos/new_file.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pc/dos/file_name.h"
#include "pc/process/lifecycle.h"

namespace {

// ".NAME.XXXXXX" beside path: hidden, and never a name a user gives.
std::string temp_name(const std::string& path) {
    static const char LETTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char random[6];
    if (getrandom(random, sizeof random, 0) != ssize_t(sizeof random))
        for (unsigned i = 0; i < sizeof random; ++i) random[i] = (unsigned char)(getpid() * 31 + i * 7 + clock());
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? "." + path : path.substr(0, slash + 1) + "." + path.substr(slash + 1);
    name += '.';
    for (unsigned char r : random) name += LETTERS[r % (sizeof LETTERS - 1)];
    return name;
}

}  // namespace

Result<void> NewFile::create(UndoStack& undo, const char* name, DosWriter& out, DosWriter::How how, const FileInfo* like) {
    // An earlier file still pending is removed first, as temp_ can name just one.
    abandon();
    path_ = file_name_path(name);
    how.create = how.only_new = true;
    how.follow_links = false;
    for (int tries = 0; tries < 100; ++tries) {
        std::string temp = temp_name(path_);
        Result<void> opened = out.open(temp.c_str(), how);
        if (opened) {
            temp_ = temp;
            // Removed should the program end first (an interrupt during the copy): a
            // run never leaves one behind.
            undo_ = &undo;
            undo.push_once(this, {[this] { abandon(); }});
            break;
        }
        // Only a taken name is worth another random one; a missing directory or a refused
        // permission would fail the same way each time.
        if (opened.error() != EEXIST) return opened;
    }
    if (temp_.empty()) return Errno(EEXIST);
    if (like) {
        struct stat st;
        int fd = out.descriptor();
        // Root gives both; a member of the group may give the group alone.
        if (fstat(fd, &st) == 0 && (st.st_uid != like->uid || st.st_gid != like->gid) &&
            fchown(fd, like->uid, like->gid) != 0 && st.st_gid != like->gid)
            (void)!fchown(fd, uid_t(-1), like->gid);
    }
    return {};
}

Result<void> NewFile::place(VersionControl control) {
    if (temp_.empty()) return Errno(ENOENT);
    // The backup comes first, while path_ still leads to the old content; the rename takes that
    // name away from it.
    Result<void> placed = version_control_keep(path_, control);
    if (placed && rename(temp_.c_str(), path_.c_str()) != 0) placed = Errno::last();
    if (!placed) {
        abandon();
        return placed;
    }
    forget();
    return {};
}

void NewFile::abandon() {
    if (temp_.empty()) return;
    unlink(temp_.c_str());
    forget();
}

void NewFile::forget() {
    temp_.clear();
    if (undo_) undo_->drop(this);
    undo_ = nullptr;
}

Result<void> new_file_may_replace(const char* name) {
    std::string path = file_name_path(name);
    struct stat st;
    // lstat looks at a link itself: a symbolic link passes, since the rename replaces the link and
    // not its target.
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return Errno::last();
    return {};
}
