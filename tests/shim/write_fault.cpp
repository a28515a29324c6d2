// A fault of the disk under one file, preloaded into a program (LD_PRELOAD): every
// write to the file named in VK_FAULT_FILE (the same file under any name, as opened)
// fails or stalls, as VK_FAULT says:
//   full   each write fails with ENOSPC, as on a full disk
//   stall  the first write first names itself on the FIFO VK_FAULT_NOTIFY, then waits
//          for a signal (or, with VK_FAULT_RESUME, for a line on that FIFO: a write
//          made by a thread of its own never sees the signal, which the program's
//          own thread takes), then goes on: the test knows the program is in the
//          middle of writing that file when it sends the signal; with VK_FAULT_AFTER=N
//          the stall waits for the first write that begins N or more bytes into the file
// Writes to every other file pass untouched.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using WriteFn = ssize_t (*)(int, const void*, size_t);

WriteFn real_write() {
    static WriteFn fn = reinterpret_cast<WriteFn>(dlsym(RTLD_NEXT, "write"));
    return fn;
}

bool is_fault_file(int fd) {
    const char* name = std::getenv("VK_FAULT_FILE");
    struct stat wanted {}, open_file {};
    if (!name || stat(name, &wanted) != 0 || fstat(fd, &open_file) != 0) return false;
    return wanted.st_dev == open_file.st_dev && wanted.st_ino == open_file.st_ino;
}

bool at_stall_offset(int fd) {
    const char* after = std::getenv("VK_FAULT_AFTER");
    if (!after) return true;
    off_t at = lseek(fd, 0, SEEK_CUR);
    return at >= 0 && at >= std::strtoll(after, nullptr, 10);
}

void stall_once() {
    static bool stalled = false;
    if (stalled) return;
    stalled = true;
    if (const char* notify = std::getenv("VK_FAULT_NOTIFY")) {
        int fd = open(notify, O_WRONLY);
        if (fd >= 0) {
            real_write()(fd, "writing\n", 8);
            close(fd);
        }
    }
    if (const char* resume = std::getenv("VK_FAULT_RESUME")) {
        int fd = open(resume, O_RDONLY);
        char c;
        while (fd >= 0 && read(fd, &c, 1) == 1 && c != '\n') {
        }
        if (fd >= 0) close(fd);
        return;
    }
    sigset_t none;
    sigemptyset(&none);
    sigsuspend(&none);  // returns once a caught signal's handler ran
}

}  // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t n) {
    const char* fault = std::getenv("VK_FAULT");
    if (fault && is_fault_file(fd)) {
        if (std::strcmp(fault, "full") == 0) {
            errno = ENOSPC;
            return -1;
        }
        if (std::strcmp(fault, "stall") == 0 && at_stall_offset(fd)) stall_once();
    }
    return real_write()(fd, bytes, n);
}
