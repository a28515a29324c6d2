#include "pc/dos/file_digest.h"

#include <cerrno>
#include <new>
#include <unistd.h>
#include <xxhash.h>

#include "pc/dos/dosfile.h"

Digester::Digester() : state_(XXH3_createState()) {
    if (!state_) throw std::bad_alloc();
    XXH3_64bits_reset(state_);
}

Digester::~Digester() { XXH3_freeState(state_); }

void Digester::add(const char* bytes, size_t n) {
    XXH3_64bits_update(state_, bytes, n);
    size_ += n;
}

FileDigest Digester::digest() const { return {size_, XXH3_64bits_digest(state_)}; }

bool file_digest(int fd, FileDigest& digest, DosWriter* copy_to) {
    static constexpr size_t BLOCK = 64 * 1024;
    char* block = new char[BLOCK];
    Digester digester;
    bool ok = true;
    for (off_t at = 0;;) {
        ssize_t n = ::pread(fd, block, BLOCK, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        digester.add(block, size_t(n));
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
    digest = digester.digest();
    return ok;
}
