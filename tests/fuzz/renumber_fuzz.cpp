// The renumbering pass: apart from the numbers after each N (blanks, sign and digits,
// old or new) and the text-mode line ends, the rewritten text holds the same bytes as
// the backup, whole after a complete pass, a leading part after one that ended early;
// every line end written is CR LF.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "renumber/renumber_pass.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool number_char(char c) {
    return std::strchr(" \t\n\r\v\f+-0123456789", c) != nullptr && c != '\0';
}

// The text as read, with what follows each N or n dropped while it could be part of
// a number.
std::string without_numbers(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        char c = text[i++];
        out += c;
        if (c == 'N' || c == 'n')
            while (i < text.size() && number_char(text[i])) ++i;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MemFile backup, source;
    if (size < 9) return 0;
    kordix::PassSettings settings;
    std::memcpy(&settings.start_val, data, 4);
    std::memcpy(&settings.incrval, data + 4, 4);
    settings.fSaveBlock = data[8] & 1;
    if (data[8] & 2) {  // mostly the values the program allows
        settings.start_val = int32_t(uint32_t(settings.start_val) % 2001);
        settings.incrval = int32_t(1 + uint32_t(settings.incrval) % 50);
    }
    const std::string raw = fuzz_with_lead_in(data + 8, size - 8);
    backup.set(raw);

    kordix::PassResult r;
    {
        DosReader in;
        DosWriter out;
        FUZZ_CHECK(in.open(backup.path()));
        FUZZ_CHECK(out.open(source.path()));
        r = kordix::renumber_pass(in, out, settings);
        FUZZ_CHECK(out.close());
    }
    const std::string got = source.get();
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] == '\n') FUZZ_CHECK(i > 0 && got[i - 1] == '\r');
    FUZZ_CHECK(got.find('\x1a') == std::string::npos);

    const std::string want = without_numbers(dos_text(raw));
    const std::string have = without_numbers(dos_text(got));
    if (r.end == kordix::PassEnd::Complete) {
        FUZZ_CHECK(have == want);
    } else {
        FUZZ_CHECK(want.compare(0, have.size(), have) == 0);
    }
    FUZZ_CHECK(r.cLineVal >= 0);
    return 0;
}
