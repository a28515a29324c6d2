/*
 * Bytes of an arriving program go into a hidden temporary file, which gets a visible name only
 * when publishing succeeds. begin() drops any leftover and opens the file, write() appends to it,
 * and keep_whole(), keep_partial() or discard() ends it. fd_ tells whether a program is open.
 * temp_ names the hidden file still to be removed; it outlives fd_ when publishing fails, so that
 * discard() can still unlink it.
 */
#include "stripper/receive_store.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "pc/process/io.h"

namespace veltra {

namespace {

std::string time_name(int64_t ms) {
    time_t t = time_t(ms / 1000);
    struct tm local {};
    localtime_r(&t, &local);
    char text[40];
    std::strftime(text, sizeof text, "received-%Y%m%d-%H%M%S", &local);
    return text;
}

std::string in_dir(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string dir_of(const std::string& file) {
    size_t slash = file.rfind('/');
    // "O1.nc" gives ".", "/O1.nc" gives "/" and "jobs/O1.nc" gives "jobs".
    return slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
}

}  // namespace

Result<void> ReceiveStore::begin(int64_t now_ms) {
    discard();
    started_ms_ = now_ms;
    hint_.clear();
    bytes_ = 0;
    // Made in the directory of the final name, because neither a hard link nor a rename can cross
    // file systems.
    std::string temp = in_dir(file_.empty() ? dir_ : dir_of(file_), ".veltra-receive-XXXXXX");
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return Errno::last();
    fd_ = fd;
    temp_ = temp;
    return {};
}

Result<void> ReceiveStore::write(const char* bytes, size_t n) {
    if (fd_ < 0 || n == 0) return {};
    Result<void> written = io_write_all(signals_, fd_, bytes, n);
    if (written) bytes_ += n;
    return written;
}

void ReceiveStore::name_hint(const std::string& onumber) {
    if (hint_.empty()) hint_ = onumber;
}

std::string ReceiveStore::planned_name() const {
    if (!file_.empty()) return file_;
    return in_dir(dir_, (naming_ == ReceiveNaming::ONumber && !hint_.empty() ? hint_ : time_name(started_ms_)) + ".nc");
}

Result<std::string> ReceiveStore::publish(const std::string& base, const std::string& ext) {
    // Closed before it is named, since close can still report a failed write. fd_ is dropped
    // either way, as a descriptor must not be closed twice.
    bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!closed) return Errno::last();
    for (int n = 0; n < 10000; ++n) {
        std::string name = n == 0 ? base + ext : base + "." + std::to_string(n) + ext;
        // Never over an existing name: a hard link, or a rename that refuses to replace
        // where the file system has no links.
        if (link(temp_.c_str(), name.c_str()) == 0) {
            unlink(temp_.c_str());
            temp_.clear();
            return name;
        }
        if (errno == EEXIST) continue;
        if (renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
            temp_.clear();
            return name;
        }
        if (errno == EEXIST) continue;
        return Errno::last();
    }
    return Errno(EEXIST);
}

Result<std::string> ReceiveStore::keep_whole() {
    if (fd_ < 0) return Errno(EIO);
    // The file named: taken meanwhile, what was received is kept under the next free name.
    if (!file_.empty()) return publish(file_, "");
    std::string planned = planned_name();
    // The three characters of ".nc" come off so that a number goes before them: O1234.nc, then
    // O1234.1.nc.
    return publish(planned.substr(0, planned.size() - 3), ".nc");
}

std::string ReceiveStore::keep_partial() {
    if (fd_ < 0) return "";
    if (bytes_ == 0) {
        discard();
        return "";
    }
    // Here the planned name keeps its extension: O1234.nc.partial, then O1234.nc.1.partial.
    return publish(planned_name(), ".partial").value_or("");
}

void ReceiveStore::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) unlink(temp_.c_str());
    temp_.clear();
}

}  // namespace veltra
