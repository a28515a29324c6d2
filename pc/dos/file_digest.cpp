#include "pc/dos/file_digest.h"

Digester::Digester() { XXH3_64bits_reset(&state_); }

Digester::~Digester() = default;

void Digester::add(const char* bytes, size_t n) {
    XXH3_64bits_update(&state_, bytes, n);
    size_ += n;
}

FileDigest Digester::digest() const { return {size_, XXH3_64bits_digest(&state_)}; }
