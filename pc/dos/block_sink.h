// A pass's output block: the small pieces a pass writes (a copied run, a number, a
// line end) are gathered in place in the writer's own block, which goes to the file
// when it is full. A piece costs a small copy, not a call.
#pragma once
#include <cstddef>
#include <cstring>

#include "pc/dos/dosfile.h"

class BlockSink {
public:
    explicit BlockSink(DosWriter& out) : out_(out) {}
    ~BlockSink() { flush(); }
    BlockSink(const BlockSink&) = delete;
    BlockSink& operator=(const BlockSink&) = delete;

    void put(const char* bytes, size_t n) {
        if (n <= size_t(end_ - at_)) {
            copy(at_, bytes, n);
            at_ += n;
            return;
        }
        put_long(bytes, n);
    }
    void put(const unsigned char* bytes, size_t n) { put(reinterpret_cast<const char*>(bytes), n); }
    // Room for up to n bytes (n <= 256) written in place (a block number), then taken
    // with commit().
    char* room(size_t n) {
        if (n > size_t(end_ - at_)) next_room();
        return at_;
    }
    void commit(size_t n) { at_ += n; }
    // Everything gathered goes to the writer (not flushed further). The room is
    // asked for again with the next piece: the writer may have moved on meanwhile.
    void flush() {
        out_.commit(size_t(at_ - start_));
        start_ = at_ = end_ = nullptr;
    }

private:
    void next_room() {
        flush();
        DosWriter::Room room = out_.room();
        start_ = at_ = room.at;
        end_ = room.at + room.size;
    }
    // A run longer than the room left: as much as fits, block after block.
    void put_long(const char* bytes, size_t n) {
        for (;;) {
            size_t k = size_t(end_ - at_) < n ? size_t(end_ - at_) : n;
            if (k) std::memcpy(at_, bytes, k);
            at_ += k;
            bytes += k;
            n -= k;
            if (n == 0) return;
            next_room();
        }
    }
    // Most pieces are a few dozen bytes: copied by two fixed-size moves that may
    // overlap, in place, rather than by a call.
    static void copy(char* to, const char* from, size_t n) {
        if (n > 32 && n <= 64) {  // (the rest of a typical line)
            std::memcpy(to, from, 32);
            std::memcpy(to + n - 32, from + n - 32, 32);
        } else if (n >= 16 && n <= 32) {
            std::memcpy(to, from, 16);
            std::memcpy(to + n - 16, from + n - 16, 16);
        } else if (n >= 8 && n < 16) {
            std::memcpy(to, from, 8);
            std::memcpy(to + n - 8, from + n - 8, 8);
        } else if (n < 8) {
            for (size_t i = 0; i < n; ++i) to[i] = from[i];
        } else {
            std::memcpy(to, from, n);
        }
    }
    DosWriter& out_;
    char* start_ = nullptr;
    char* at_ = nullptr;
    char* end_ = nullptr;
};
