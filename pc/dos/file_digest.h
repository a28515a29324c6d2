// A digest of a file's bytes (64-bit XXH3) and their count, so that a copy can be
// checked to hold exactly what was written to it.
#pragma once
#include <cstddef>
#include <cstdint>

struct FileDigest {
    uint64_t size = 0;
    uint64_t hash = 0;
    bool operator==(const FileDigest&) const = default;
};

struct XXH3_state_s;

// The digest of bytes given in pieces: any cut of the same bytes gives the same digest.
class Digester {
public:
    Digester();
    ~Digester();
    Digester(const Digester&) = delete;
    Digester& operator=(const Digester&) = delete;

    void add(const char* bytes, size_t n);
    FileDigest digest() const;

private:
    XXH3_state_s* state_;
    uint64_t size_ = 0;
};
