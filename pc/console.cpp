// Placeholder until the terminal layer lands: streams get their bytes.
#include "pc/console.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unistd.h>

// A write may take only part of the bytes: if 4 of 10 go, the next one starts at byte 4 with 6
// left. A zero or negative return ends the loop with the rest unsent.
void console_write(int fd, const char* bytes, size_t n) {
    while (n > 0) {
        ssize_t done = ::write(fd, bytes, n);
        if (done <= 0) return;
        bytes += done;
        n -= size_t(done);
    }
}

void console_puts(int fd, const char* text) { console_write(fd, text, std::strlen(text)); }

void console_printf(int fd, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // vsnprintf returns the untruncated length: for 2000, text holds 1023 bytes and the closing
    // null, so the count is capped at 1023.
    if (n > 0) console_write(fd, text, std::min<size_t>(size_t(n), sizeof text - 1));
}

bool console_is_screen(int) { return false; }
