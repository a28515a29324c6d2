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
            std::memcpy(buf_.get() + len_, bytes, n);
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
    // Everything gathered goes to the writer (not flushed further).
    void flush() {
        if (len_) out_.write_raw(buf_.get(), len_);
        len_ = 0;
    }

private:
    static constexpr size_t SIZE = 64 * 1024;
    DosWriter& out_;
    std::unique_ptr<char[]> buf_;
    size_t len_ = 0;
};
