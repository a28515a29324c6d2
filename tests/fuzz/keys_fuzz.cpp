// The key decoder over the built-in table and over a table the input makes up (as
// terminfo might give it: sequences that start with Esc). Each decode takes between 1
// and n bytes, never reads past n (the bytes lie in a buffer of exactly n), and with
// the Esc time over it never waits for more; fed a byte at a time as a terminal
// sends them, every byte ends up in some key.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "pc/input/keys.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The first byte counts the made-up entries; each is a length byte, then its bytes.
KeysTable made_up_table(const uint8_t*& data, size_t& size) {
    KeysTable t;
    if (size == 0) return t;
    int entries = data[0] % 8;
    ++data, --size;
    for (int e = 0; e < entries && size > 0; ++e) {
        size_t len = 1 + data[0] % 6;
        ++data, --size;
        if (len > size) len = size;
        std::string seq = "\x1b" + std::string(reinterpret_cast<const char*>(data), len);
        data += len, size -= len;
        t.push_back({seq, uint16_t(0x3B00 + e)});
    }
    for (const KeysEntry& k : keys_builtin_table()) t.push_back(k);
    return t;
}

KeysResult decode_exact(const KeysTable& table, const uint8_t* bytes, size_t n, bool timed_out) {
    std::unique_ptr<uint8_t[]> copy(new uint8_t[n ? n : 1]);
    std::copy(bytes, bytes + n, copy.get());
    KeysResult r = keys_decode(table, copy.get(), n, timed_out);
    if (n == 0) {
        FUZZ_CHECK(r.status == KeysStatus::None);
        return r;
    }
    FUZZ_CHECK(r.status != KeysStatus::None);
    if (r.status == KeysStatus::NeedMore) {
        FUZZ_CHECK(!timed_out);
    } else {
        FUZZ_CHECK(r.used >= 1 && r.used <= n);
    }
    return r;
}

// As the keyboard does it: bytes arrive one by one; a prefix waits for more, and the
// end of the input counts as the Esc time running out.
void stream(const KeysTable& table, const uint8_t* data, size_t size) {
    size_t at = 0;
    while (at < size) {
        size_t have = 1;
        KeysResult r;
        for (;;) {
            bool timed_out = at + have == size;
            r = decode_exact(table, data + at, have, timed_out);
            if (r.status != KeysStatus::NeedMore) break;
            ++have;
        }
        FUZZ_CHECK(r.used <= have);
        at += r.used;
    }
    FUZZ_CHECK(at == size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const KeysTable& builtin = keys_builtin_table();
    for (size_t n = 0; n <= size && n <= 16; ++n) {
        decode_exact(builtin, data, n, true);
        decode_exact(builtin, data, n, false);
    }
    stream(builtin, data, size);

    KeysTable table = made_up_table(data, size);
    for (size_t n = 0; n <= size && n <= 16; ++n) decode_exact(table, data, n, true);
    stream(table, data, size);
    return 0;
}
