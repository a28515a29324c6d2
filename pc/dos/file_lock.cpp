/*
 * Locks a duplicate of the caller's descriptor and stores it in fd_ only once flock has succeeded.
 */
#include "pc/dos/file_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "pc/process/io.h"

Result<FileLock::Take> FileLock::take(int fd) {
    release();
    int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) return Errno::last();
    int rc;
    do rc = flock(own, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        Errno failed = io_close_failed(own, errno);
        // Another holder is an ordinary outcome; other failures come back as errors.
        if (failed.value == EWOULDBLOCK) return Take::InUse;
        return failed;
    }
    fd_ = own;
    return Take::Locked;
}

void FileLock::release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}
