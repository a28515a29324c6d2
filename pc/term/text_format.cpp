#include "pc/term/text_format.h"

#include <algorithm>
#include <cstdio>

std::string text_vformat(size_t max, const char* format, va_list args) {
    // Short texts (escape sequences, window lines) go through the stack; only a
    // longer limit needs the string's own buffer.
    char small[256];
    std::string large;
    char* buffer = small;
    if (max >= sizeof small) {
        large.resize(max);  // with its terminator: max + 1 bytes
        buffer = large.data();
    }
    int n = std::vsnprintf(buffer, max + 1, format, args);
    if (n <= 0) return {};
    size_t length = std::min(size_t(n), max);
    if (buffer == small) return std::string(small, length);
    large.resize(length);
    return large;
}

std::string text_format(size_t max, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = text_vformat(max, format, args);
    va_end(args);
    return text;
}
