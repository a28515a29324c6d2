#include "pc/dos/file_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "pc/process/io.h"

FileLock::Result FileLock::take(int fd) {
    release();
    int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) return Result::Failed;
    int rc;
    do rc = flock(own, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) return io_close_failed(own, errno).value == EWOULDBLOCK ? Result::InUse : Result::Failed;
    fd_ = own;
    return Result::Locked;
}

void FileLock::release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}
