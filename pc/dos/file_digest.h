// A digest of a file's bytes (64-bit FNV-1a) and their count, so that a copy can be
// checked to hold exactly what was written to it.
#pragma once
#include <cstddef>
#include <cstdint>

struct FileDigest {
    uint64_t size = 0;
    uint64_t hash = 0xcbf29ce484222325ull;

    void add(const char* bytes, size_t n);
    bool operator==(const FileDigest&) const = default;
};

class DosWriter;

// The digest of the whole file behind fd, read from its start with pread (the
// descriptor's position stays). With copy_to, each block read is also written there
// as it is. False when a read or that write failed.
bool file_digest(int fd, FileDigest& digest, DosWriter* copy_to = nullptr);
