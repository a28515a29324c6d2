// LD_PRELOAD library for the tests: reads of one named file fail with EIO once a
// number of bytes came through a descriptor, as a disk with a bad sector fails.
//   VK_EIO_FILE   the file's last name component (required)
//   VK_EIO_AFTER  bytes each descriptor of it reads before the error (default 0)
//   VK_EIO_OPEN   only the Nth descriptor of the file that reads (with the call
//                 below) fails (default: every one)
//   VK_EIO_CALL   "read" or "pread": only that call fails (default: both)
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int FDS = 4096;
struct Descriptor {
    bool named = false;  // a descriptor of the file
    int ordinal = 0;     // which of its descriptors to read, from the first read on
    unsigned long long taken = 0;
};
Descriptor g_fds[FDS];
std::atomic<int> g_readers{0};

const char* env(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

void opened(int fd, const char* path) {
    if (fd < 0 || fd >= FDS) return;
    g_fds[fd] = Descriptor{};
    const char* want = env("VK_EIO_FILE");
    if (!want || !path) return;
    const char* base = std::strrchr(path, '/');
    base = base ? base + 1 : path;
    g_fds[fd].named = std::strcmp(base, want) == 0;
}

// How much of n the descriptor may still read; -1 when the error is due now.
long long allowance(int fd, size_t n, const char* call) {
    if (fd < 0 || fd >= FDS || !g_fds[fd].named) return (long long)n;
    const char* only = env("VK_EIO_CALL");
    if (only && std::strcmp(only, call) != 0) return (long long)n;
    if (g_fds[fd].ordinal == 0) g_fds[fd].ordinal = ++g_readers;
    const char* nth = env("VK_EIO_OPEN");
    if (nth && std::atoi(nth) != g_fds[fd].ordinal) return (long long)n;
    const char* after = env("VK_EIO_AFTER");
    unsigned long long limit = after ? std::strtoull(after, nullptr, 10) : 0;
    if (g_fds[fd].taken >= limit) return -1;
    unsigned long long left = limit - g_fds[fd].taken;
    return (long long)(n < left ? n : left);
}

template <typename F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

mode_t mode_arg(int flags, va_list args) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(args, int)) : 0;
}

constexpr int NO_DIR = -1000;  // open and open64 take no directory

int open_through(const char* symbol, int dir, const char* path, int flags, mode_t mode) {
    int fd = dir == NO_DIR ? next<int (*)(const char*, int, ...)>(symbol)(path, flags, mode)
                           : next<int (*)(int, const char*, int, ...)>(symbol)(dir, path, flags, mode);
    opened(fd, path);
    return fd;
}

// The mode argument of an open that creates.
#define TAKE_MODE(flags)                     \
    va_list args;                            \
    va_start(args, flags);                   \
    mode_t mode = mode_arg(flags, args);     \
    va_end(args)

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    TAKE_MODE(flags);
    return open_through("open", NO_DIR, path, flags, mode);
}
int open64(const char* path, int flags, ...) {
    TAKE_MODE(flags);
    return open_through("open64", NO_DIR, path, flags, mode);
}
int openat(int dir, const char* path, int flags, ...) {
    TAKE_MODE(flags);
    return open_through("openat", dir, path, flags, mode);
}
int openat64(int dir, const char* path, int flags, ...) {
    TAKE_MODE(flags);
    return open_through("openat64", dir, path, flags, mode);
}

int close(int fd) {
    static auto real = next<int (*)(int)>("close");
    if (fd >= 0 && fd < FDS) g_fds[fd] = Descriptor{};
    return real(fd);
}

ssize_t read(int fd, void* buffer, size_t n) {
    static auto real = next<ssize_t (*)(int, void*, size_t)>("read");
    long long allowed = allowance(fd, n, "read");
    if (allowed < 0 || (allowed == 0 && n > 0)) {
        errno = EIO;
        return -1;
    }
    ssize_t got = real(fd, buffer, size_t(allowed));
    if (got > 0 && fd < FDS) g_fds[fd].taken += (unsigned long long)got;
    return got;
}

ssize_t pread(int fd, void* buffer, size_t n, off_t at) {
    static auto real = next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
    long long allowed = allowance(fd, n, "pread");
    if (allowed < 0 || (allowed == 0 && n > 0)) {
        errno = EIO;
        return -1;
    }
    ssize_t got = real(fd, buffer, size_t(allowed), at);
    if (got > 0 && fd < FDS) g_fds[fd].taken += (unsigned long long)got;
    return got;
}

ssize_t pread64(int fd, void* buffer, size_t n, off_t at) { return pread(fd, buffer, n, at); }

}  // extern "C"
