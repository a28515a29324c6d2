#include "pc/dos/file_copy.h"

#include <cerrno>
#include <linux/fs.h>
#include <memory>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pc/process/signals.h"

namespace {

// The largest piece the kernel copies at once: an interrupt waits for one piece at most.
constexpr size_t KERNEL_PIECE = 8 * 1024 * 1024;
constexpr size_t BLOCK = 256 * 1024;

void look_at_signals(Signals& signals) {
    if (signals.pending()) signals.dispatch();
}

// A reflink of the whole file onto an empty one: true when the file system made it
// (the writer's position then at the end).
bool clone(int from, int to, uint64_t& bytes) {
    if (lseek(to, 0, SEEK_END) != 0) return false;
    struct stat st;
    if (fstat(from, &st) != 0 || ioctl(to, FICLONE, from) != 0) return false;
    off_t size = st.st_size;
    if (lseek(to, 0, SEEK_END) != size) {  // not the whole file: start again by copying
        (void)!ftruncate(to, 0);
        lseek(to, 0, SEEK_SET);
        return false;
    }
    bytes = uint64_t(size);
    return true;
}

// Reads from's bytes [at, at + n) into the digest through block; false on a read error.
bool digest_range(int from, off_t at, size_t n, char* block, Digester& digest, FileCopy& copy) {
    while (n > 0) {
        ssize_t got = ::pread(from, block, n < BLOCK ? n : BLOCK, at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            copy.end = FileCopy::End::ReadFailed;
            copy.error = errno;
            return false;
        }
        if (got == 0) return true;  // the file got shorter: the digest tells
        digest.add(block, size_t(got));
        at += got;
        n -= size_t(got);
    }
    return true;
}

}  // namespace

FileCopy file_copy(int from, DosWriter& out, Digester* digest) {
    FileCopy copy;
    if (!out.flush()) {
        copy.end = FileCopy::End::WriteFailed;
        copy.error = out.error();
        return copy;
    }
    int to = out.descriptor();
    if (clone(from, to, copy.bytes)) {
        std::unique_ptr<char[]> block(new char[BLOCK]);
        if (digest) digest_range(from, 0, copy.bytes, block.get(), *digest, copy);
        return copy;
    }
    // Digested, the bytes pass through here anyway: each block read is digested and
    // written from where it is, which costs less than the kernel's copy and a read of
    // the same bytes after it.
    if (!digest) {
        loff_t at = 0;
        for (;;) {
            look_at_signals(out.signals());
            ssize_t n = copy_file_range(from, &at, to, nullptr, KERNEL_PIECE, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (n == 0) return copy;
                break;  // not possible here, or a failure: the reads and writes say which
            }
            copy.bytes += uint64_t(n);
        }
    }
    // Read straight into the writer's block: the bytes are copied once on their way.
    for (;;) {
        look_at_signals(out.signals());
        DosWriter::Room room = out.room();
        ssize_t n = ::pread(from, room.at, room.size, off_t(copy.bytes));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            copy.end = FileCopy::End::ReadFailed;
            copy.error = errno;
            return copy;
        }
        if (n == 0) break;
        if (digest) digest->add(room.at, size_t(n));
        out.commit(size_t(n));
        if (out.failed()) break;
        copy.bytes += uint64_t(n);
    }
    if (!out.flush()) {
        copy.end = FileCopy::End::WriteFailed;
        copy.error = out.error();
    }
    return copy;
}
