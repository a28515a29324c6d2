// A pass's output block: the small pieces a pass writes (a copied run, a
// number, a line end) are gathered here and go to the writer a block at a time,
// which takes them without copying them again. A piece costs a small copy, not
// a call.
#pragma once
#include <cstddef>
#include <cstring>
#include <memory>

#include "pc/dos/dosfile.h"

class BlockSink {
public:
    explicit BlockSink(DosWriter& out) : out_(out), buf_(new char[SIZE]) {}
    ~BlockSink() { flush(); }
    BlockSink(const BlockSink&) = delete;
    BlockSink& operator=(const BlockSink&) = delete;

    void put(const char* bytes, size_t n) {
        if (n <= SIZE - len_) {
            copy(buf_.get() + len_, bytes, n);
            len_ += n;
            return;
        }
        flush();
        if (n > SIZE / 2) {
            out_.write_raw(bytes, n);  // a long run goes out from where it is
            return;
        }
        std::memcpy(buf_.get(), bytes, n);
        len_ = n;
    }
    void put(const unsigned char* bytes, size_t n) { put(reinterpret_cast<const char*>(bytes), n); }
    // Room for up to n bytes (n <= 256) written in place (a block number), then taken
    // with commit().
    char* room(size_t n) {
        if (n > SIZE - len_) flush();
        return buf_.get() + len_;
    }
    void commit(size_t n) { len_ += n; }
    // Everything gathered goes to the writer (not flushed further).
    void flush() {
        if (len_) out_.write_raw(buf_.get(), len_);
        len_ = 0;
    }

private:
    static constexpr size_t SIZE = 256 * 1024;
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
    std::unique_ptr<char[]> buf_;
    size_t len_ = 0;
};
