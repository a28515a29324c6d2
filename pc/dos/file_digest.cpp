#include "pc/dos/file_digest.h"

#include <new>
#include <xxhash.h>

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
