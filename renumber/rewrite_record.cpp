/*
 * Writes, finds and deletes the small text file that marks a source as being rewritten. Writing,
 * finding and remove_found each work out its path from the source's name, while remove uses the
 * path that write kept. The lock tells a live record from an abandoned one: write takes it before
 * filling the file, and find probes it before reading. After a record is written or unlinked its
 * directory is synced too, so that the change of name reaches the disk.
 */
#include "renumber/rewrite_record.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "pc/dos/file_name.h"

namespace kordix {
namespace {

constexpr char HEAD[] = "kordix rewrite under way\n";

// The record of the file the name leads to, whatever its spelling or link.
std::string record_path(const char* source_name) {
    std::string path = file_name_path(source_name);
    char resolved[PATH_MAX];
    // Resolving first puts the record beside the real file: a link to /b/y.nc gives
    // /b/.y.nc.kordix. A name that doesn't resolve is used as spelled.
    if (realpath(path.c_str(), resolved)) path = resolved;
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "." + path + ".kordix";
    return path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".kordix";
}

std::string absolute(const std::string& name) {
    std::string path = file_name_path(name.c_str());
    if (!path.empty() && path[0] == '/') return path;
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + path : path;
}

// A name on one line: a line end and the escape itself are escaped.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

// Reads left to right, taking each escape as a pair, so an escaped backslash followed by n gives a
// backslash and the letter n, not a line end. A lone backslash at the end is kept.
std::string unescaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            ++i;
            out += text[i] == 'n' ? '\n' : text[i];
        } else {
            out += text[i];
        }
    }
    return out;
}

Result<void> sync_directory(const std::string& path) {
    size_t slash = path.rfind('/');
    // For "/x" the slash is at 0, and a length of 1 keeps the root instead of an empty name.
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash ? slash : 1);
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Errno::last();
    // EINVAL is the answer where a directory can't be synced, so it counts as success. The errno
    // is taken before close can change it.
    Result<void> synced = fsync(fd) == 0 || errno == EINVAL ? Result<void>() : Errno::last();
    close(fd);
    return synced;
}

Result<void> write_all(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Errno::last();
        // Without this a write that takes nothing would loop forever.
        if (n == 0) return Errno(EIO);
        done += size_t(n);
    }
    return {};
}

// Splits each line at its first blank, so values may hold blanks. The HEAD line drops out as the
// unknown key "kordix".
void parse(const std::string& text, RewriteNote& note) {
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        size_t blank = line.find(' ');
        if (blank == std::string::npos) continue;
        std::string key = line.substr(0, blank), value = line.substr(blank + 1);
        if (key == "backup") note.backup_name = unescaped(value);
        else if (key == "path") note.backup_path = unescaped(value);
        else if (key == "size") note.digest.size = std::strtoull(value.c_str(), nullptr, 10);
        else if (key == "xxh3") note.digest.hash = std::strtoull(value.c_str(), nullptr, 16);
    }
}

}  // namespace

Result<RewriteRecord::Found> RewriteRecord::find(const char* source_name, RewriteNote& note) {
    std::string path = record_path(source_name);
    // O_NONBLOCK keeps a FIFO of this name from stalling the open; O_NOFOLLOW turns a symbolic
    // link into an error.
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return Found::None;
        return Errno::last();
    }
    FileLock probe;
    Result<FileLock::Take> held = probe.take(fd);
    if (!held || *held == FileLock::Take::InUse) {
        close(fd);
        if (!held) return Errno(held.error());
        return Found::Live;
    }
    std::string text;
    char block[4096];
    ssize_t n;
    while (text.size() < 64 * 1024 && (n = read(fd, block, sizeof block)) > 0) text.append(block, size_t(n));
    close(fd);
    note = RewriteNote{};
    parse(text, note);
    return Found::CutShort;
}

Result<void> RewriteRecord::write(const char* source_name, const RewriteNote& note) {
    (void)remove();
    std::string path = record_path(source_name);
    // O_EXCL makes an existing record an error, so another run's note is not overwritten.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return Errno::last();
    // Set only once the file is ours, so the clean-up below can't delete a record made by someone
    // else.
    path_ = path;
    char numbers[80];
    std::snprintf(numbers, sizeof numbers, "size %llu\nxxh3 %016llx\n", (unsigned long long)note.digest.size,
                  (unsigned long long)note.digest.hash);
    std::string text = std::string(HEAD) + "backup " + escaped(note.backup_name) + "\npath " +
                       escaped(absolute(note.backup_path.empty() ? note.backup_name : note.backup_path)) + "\n" +
                       numbers;
    Result<FileLock::Take> locked = lock_.take(fd);
    Result<void> written = !locked                              ? Result<void>(Errno(locked.error()))
                           : *locked == FileLock::Take::InUse ? Result<void>(Errno(EWOULDBLOCK))
                                                              : write_all(fd, text);
    if (written && fsync(fd) != 0) written = Errno::last();
    if (close(fd) != 0 && written) written = Errno::last();
    if (written) written = sync_directory(path);
    if (!written) (void)remove();
    return written;
}

Result<void> RewriteRecord::remove() {
    if (path_.empty()) return {};
    // The name goes before the lock is released; otherwise another run could find the record
    // unheld and take it for a rewrite cut short.
    Result<void> removed = unlink(path_.c_str()) == 0 ? sync_directory(path_) : Errno::last();
    path_.clear();
    lock_.release();
    return removed;
}

Result<void> RewriteRecord::remove_found(const char* source_name) {
    std::string path = record_path(source_name);
    if (unlink(path.c_str()) != 0) return Errno::last();
    return sync_directory(path);
}

}  // namespace kordix
