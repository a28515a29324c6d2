// The DOS text reader, read four ways that must agree with the plain translation:
// get() alone, get_line() of a size the input picks, the raw blocks translated by
// hand, and a mix of get() and get_line() steered by the input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "pc/dos/dosfile.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/quiet_signals.h"

namespace {

std::string by_get(const char* path) {
    DosReader in{quiet_signals()};
    FUZZ_CHECK(in.open(path));
    std::string out;
    for (int c; (c = in.get()) != DOSFILE_EOF;) {
        FUZZ_CHECK(c >= 0 && c <= 255);
        out += char(c);
    }
    FUZZ_CHECK(in.get() == DOSFILE_EOF);  // the end stays the end
    return out;
}

// One get_line() step: at most size - 1 characters, a line end only as the last one.
bool line_step(DosReader& in, size_t size, std::string& out) {
    std::vector<char> buf(size + 1, '\x55');
    size_t n = in.get_line(buf.data(), size);
    FUZZ_CHECK(n <= size - 1);
    FUZZ_CHECK(buf[n] == '\0');
    FUZZ_CHECK(buf[size] == '\x55');  // nothing written past the buffer
    const void* lf = std::memchr(buf.data(), '\n', n);
    FUZZ_CHECK(!lf || lf == buf.data() + n - 1);
    out.append(buf.data(), n);
    return n > 0;
}

std::string by_line(const char* path, size_t size) {
    DosReader in{quiet_signals()};
    FUZZ_CHECK(in.open(path));
    std::string out;
    while (line_step(in, size, out)) {
    }
    return out;
}

// The raw bytes up to the end (the reader cuts them at a Ctrl-Z).
std::string by_raw(const char* path) {
    DosReader in{quiet_signals()};
    FUZZ_CHECK(in.open(path));
    std::string raw;
    do {
        raw.append(reinterpret_cast<const char*>(in.raw_begin()), size_t(in.raw_end() - in.raw_begin()));
        in.raw_consume(size_t(in.raw_end() - in.raw_begin()));
    } while (in.refill());
    FUZZ_CHECK(in.at_ctrl_z());
    FUZZ_CHECK(raw.find('\x1a') == std::string::npos);
    return dos_text(raw);
}

std::string by_mix(const char* path, const uint8_t* steps, size_t n_steps) {
    DosReader in{quiet_signals()};
    FUZZ_CHECK(in.open(path));
    std::string out;
    for (size_t k = 0;; ++k) {
        uint8_t s = n_steps ? steps[k % n_steps] : 0;
        if (s & 1) {
            if (!line_step(in, 2 + s % 64, out)) break;
        } else {
            int c = in.get();
            if (c == DOSFILE_EOF) break;
            out += char(c);
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MemFile file;
    const std::string raw = fuzz_with_lead_in(data, size);
    file.set(raw);
    const std::string want = dos_text(raw);
    size_t line_size = size > 1 ? 1 + data[1] % 200 : 128;
    if (line_size < 2) line_size = 2;

    FUZZ_CHECK(by_get(file.path()) == want);
    FUZZ_CHECK(by_line(file.path(), line_size) == want);
    FUZZ_CHECK(by_raw(file.path()) == want);
    FUZZ_CHECK(by_mix(file.path(), data, size < 16 ? size : 16) == want);
    return 0;
}
