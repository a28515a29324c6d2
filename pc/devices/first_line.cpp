/*
 * Drains a descriptor but keeps just the text before the first line end, up to FIRST_LINE_MAX
 * bytes.
 */
#include "pc/devices/first_line.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

bool FirstLine::take(int fd) {
    char block[4096];
    for (;;) {
        ssize_t n = ::read(fd, block, sizeof block);
        if (n > 0) {
            keep(block, size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // True means the pipe is empty for now; end of file or another error gives false.
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

void FirstLine::keep(const char* bytes, size_t n) {
    // Later bytes are still read by take, so the writer isn't held up by a full pipe, but they are
    // dropped here.
    if (complete_) return;
    size_t line = 0;
    while (line < n && bytes[line] != '\n' && bytes[line] != '\r') ++line;
    size_t room = FIRST_LINE_MAX - text_.size();
    text_.append(bytes, line < room ? line : room);
    complete_ = line < n || text_.size() == FIRST_LINE_MAX;
}

void FirstLine::clear() {
    text_.clear();
    complete_ = false;
}
