#include "pc/dos/file_digest.h"

#include <cerrno>
#include <unistd.h>

#include "pc/dos/dosfile.h"

void FileDigest::add(const char* bytes, size_t n) {
    constexpr uint64_t PRIME = 0x100000001b3ull;
    uint64_t h = hash;
    for (size_t i = 0; i < n; ++i) h = (h ^ uint8_t(bytes[i])) * PRIME;
    hash = h;
    size += n;
}

bool file_digest(int fd, FileDigest& digest, DosWriter* copy_to) {
    digest = FileDigest{};
    static constexpr size_t BLOCK = 64 * 1024;
    char* block = new char[BLOCK];
    bool ok = true;
    for (off_t at = 0;;) {
        ssize_t n = ::pread(fd, block, BLOCK, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        digest.add(block, size_t(n));
        at += n;
        if (copy_to) {
            copy_to->write_raw(block, size_t(n));
            if (copy_to->failed()) {
                ok = false;
                break;
            }
        }
    }
    delete[] block;
    return ok;
}
