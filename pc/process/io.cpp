/*
 * Waits, reads and writes on descriptors while signals go on being handled. The waits come
 * together in io_wait(), which polls a descriptor beside the signal one and dispatches what is
 * pending between polls; reads and writes turn to it when they would block, and the wait for a
 * child uses it as a timed sleep. System failures come back as an Errno in the Result.
 */
#include "pc/process/io.h"

#include <cerrno>
#include <climits>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pc/process/signals.h"

namespace {
// How often a wait for a child looks again: it has no descriptor to poll.
constexpr int CHILD_POLL_MS = 20;

// False also when either query fails, so such a descriptor is written plainly and write() itself
// reports the error.
bool io_is_blocking_pipe(int fd) {
    int fl = fcntl(fd, F_GETFL);
    struct stat st {};
    return fl >= 0 && !(fl & O_NONBLOCK) && fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
}

void io_dispatch(Signals& signals, IoSignals which) {
    if (which == IoSignals::All)
        signals.dispatch();
    else
        signals.dispatch_end();
}
}  // namespace

void io_open_std_streams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // open() takes the lowest free descriptor: this one, as the lower ones are open.
        int got = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        // Another number means a lower descriptor is still closed because its own open() failed;
        // keeping this one would put the wrong stream there.
        if (got >= 0 && got != fd) ::close(got);
    }
}

int64_t io_monotonic_ms() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

Result<IoWait> io_wait(Signals& signals, int fd, short events, int timeout_ms, IoSignals which) {
    // Fixed once, so that signals waking poll() don't lengthen the wait: 100 ms interrupted after
    // 30 leaves 70 for the next round.
    int64_t deadline = timeout_ms < 0 ? -1 : io_monotonic_ms() + timeout_ms;
    for (;;) {
        if (signals.pending()) io_dispatch(signals, which);
        int left = -1;
        if (deadline >= 0) {
            int64_t ms = deadline - io_monotonic_ms();
            left = ms > 0 ? int(ms) : 0;
        }
        pollfd fds[2] = {{fd, events, 0}, {signals.fd(), POLLIN, 0}};  // negative fds are skipped
        if (fd < 0 && fds[1].fd < 0 && deadline < 0) return Errno(EINVAL);  // nothing could ever wake us
        int n = ::poll(fds, 2, left);
        if (n < 0 && errno != EINTR) return Errno::last();
        if (n < 0 || (fds[1].revents & POLLIN) || signals.pending()) io_dispatch(signals, which);
        // Hang-up and error events count too, so Ready promises only that the descriptor has
        // something to report. Tested before the deadline, so a timeout of 0 still finds a ready
        // descriptor.
        if (n > 0 && fd >= 0 && fds[0].revents) return IoWait::Ready;
        if (deadline >= 0 && io_monotonic_ms() >= deadline) return IoWait::TimedOut;
    }
}

IoWriteTo io_write_to(int fd) { return io_is_blocking_pipe(fd) ? IoWriteTo::BlockingPipe : IoWriteTo::Plain; }

Result<void> io_write_all(Signals& signals, int fd, const void* bytes, size_t n, IoSignals which) {
    return io_write_all(signals, fd, bytes, n, io_write_to(fd), which);
}

Result<void> io_write_all(Signals& signals, int fd, const void* bytes, size_t n, IoWriteTo to, IoSignals which) {
    auto* at = static_cast<const char*>(bytes);
    // A blocking pipe (standard output into one): a signal that came just before the
    // write couldn't cut it short. So wait in poll() until the pipe takes an atomic
    // write, and write no more than that: the write itself never blocks.
    bool blocking_pipe = to == IoWriteTo::BlockingPipe;
    while (n > 0) {
        if (signals.pending()) io_dispatch(signals, which);
        size_t chunk = n;
        if (blocking_pipe) {
            if (auto waited = io_wait(signals, fd, POLLOUT, -1, which); !waited) return Errno(waited.error());
            // With a PIPE_BUF of 4096, 10000 bytes go out as at most 4096, 4096 and 1808, with a
            // wait before each.
            if (chunk > PIPE_BUF) chunk = PIPE_BUF;
        }
        ssize_t k = ::write(fd, at, chunk);
        if (k > 0) {
            at += k;
            n -= size_t(k);
        } else if (k == 0) {
            return Errno(EIO);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (auto waited = io_wait(signals, fd, POLLOUT, -1, which); !waited) return Errno(waited.error());
        } else if (errno != EINTR) {
            return Errno::last();
        }
    }
    return {};
}

Result<size_t> io_read(Signals& signals, int fd, void* buffer, size_t n) {
    for (;;) {
        if (signals.pending()) signals.dispatch();
        ssize_t k = ::read(fd, buffer, n);
        if (k >= 0) return size_t(k);
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (auto waited = io_wait(signals, fd, POLLIN, -1); !waited) return Errno(waited.error());
        } else if (errno != EINTR) {
            return Errno::last();
        }
    }
}

Result<int> io_open(const char* path, int flags, mode_t mode, IoAfterOpen after) {
    // O_NONBLOCK keeps the open itself from hanging, as on a FIFO that has no writer yet; it is
    // cleared below unless the caller wants it kept.
    int fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) return Errno::last();
    if (after == IoAfterOpen::NonBlocking) return fd;
    int fl = fcntl(fd, F_GETFL);
    // errno is passed by value before the close, which could change it.
    if (fl < 0 || fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) < 0) return io_close_failed(fd, errno);
    return fd;
}

Errno io_close_failed(int fd, int err) {
    ::close(fd);
    return Errno(err);
}

Result<int> io_wait_child(Signals& signals, pid_t pid) {
    for (;;) {
        int status = 0;
        // A result of 0 means the child still runs; the sleep in io_wait() then lets signals be
        // dispatched between looks.
        pid_t got = ::waitpid(pid, &status, WNOHANG);
        if (got == pid) return status;
        if (got < 0 && errno != EINTR) return Errno::last();
        (void)io_wait(signals, -1, 0, CHILD_POLL_MS);
    }
}

// Device and inode together identify a file, so descriptors opened separately on it compare equal;
// a failed fstat() counts as different.
bool io_same_file(int fd_a, int fd_b) {
    struct stat a {}, b {};
    if (::fstat(fd_a, &a) != 0 || ::fstat(fd_b, &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
