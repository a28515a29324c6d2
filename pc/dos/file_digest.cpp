#include "pc/dos/file_digest.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xxh_x86dispatch.h>  // the widest way this processor has (AVX2, AVX-512), the same digest
#define DIGEST_UPDATE XXH3_64bits_update_dispatch
#else
#define DIGEST_UPDATE XXH3_64bits_update
#endif

Digester::Digester() { XXH3_64bits_reset(&state_); }

Digester::~Digester() = default;

void Digester::add(const char* bytes, size_t n) {
    DIGEST_UPDATE(&state_, bytes, n);
    size_ += n;
}

FileDigest Digester::digest() const { return {size_, XXH3_64bits_digest(&state_)}; }
