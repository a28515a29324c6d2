// A digest of a file's bytes (64-bit XXH3) and their count, so that a copy can be
// checked to hold exactly what was written to it.
#pragma once
#include <cstddef>
#include <cstdint>

#ifndef XXH_STATIC_LINKING_ONLY
#define XXH_STATIC_LINKING_ONLY  // the state's size, to hold it in place
#endif
#include <xxhash.h>

struct FileDigest {
    uint64_t size = 0;
    uint64_t hash = 0;
    bool operator==(const FileDigest&) const = default;
};

// The digest of bytes given in pieces: any cut of the same bytes gives the same digest.
// The state is part of the object, so making one never fails.
class Digester {
public:
    Digester();
    ~Digester();
    Digester(const Digester&) = delete;
    Digester& operator=(const Digester&) = delete;

    void add(const char* bytes, size_t n);
    FileDigest digest() const;

private:
    XXH3_state_t state_;
    uint64_t size_ = 0;
};
