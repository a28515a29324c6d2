#include "pc/dos/dosfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pc/dos/file_name.h"
#include "pc/process/io.h"
#include "pc/process/read_buffer.h"
#include "pc/process/signals.h"

namespace {

constexpr uint8_t CTRL_Z = 26;

// Opens without waiting (a FIFO with no process at its other end), and stays
// non-blocking: reads and writes wait in poll(), beside the signals, so a FIFO that
// is never read or written can't hold off an interrupt. A directory opens fine for
// reading on Linux; DOS refused it, and so do we (EISDIR). A terminal opened here
// never becomes the controlling terminal. st: what the open file is (zeroed when
// fstat fails).
int dosfile_open(const char* name, int flags, mode_t mode, struct stat& st) {
    int stream = dosfile_standard_stream(name);
    int fd;
    if (stream >= 0) {
        fd = fcntl(stream, F_DUPFD_CLOEXEC, 3);
        if (fd < 0) return -1;
    } else {
        Result<int> opened = io_open(file_name_path(name).c_str(), flags | O_NOCTTY, mode, IoAfterOpen::NonBlocking);
        if (!opened) {
            errno = opened.error();
            return -1;
        }
        fd = *opened;
    }
    if (fstat(fd, &st) != 0) st = {};
    if (S_ISDIR(st.st_mode)) {
        errno = io_close_failed(fd, EISDIR).value;
        return -1;
    }
    return fd;
}

}  // namespace

// ---- what a file is --------------------------------------------------------

int dosfile_standard_stream(const char* name) {
    static const char* const NAMES[] = {"/dev/stdin", "/dev/stdout", "/dev/stderr"};
    for (int fd = 0; fd < 3; ++fd)
        if (std::strcmp(name, NAMES[fd]) == 0) return fd;
    return -1;
}

bool FileInfo::regular() const { return S_ISREG(mode); }

Result<FileInfo> file_info(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return Errno::last();
    FileInfo info;
    info.dev = st.st_dev;
    info.ino = st.st_ino;
    info.mode = st.st_mode;
    info.uid = st.st_uid;
    info.gid = st.st_gid;
    info.size = st.st_size;
    return info;
}

// ---- reading ---------------------------------------------------------------

DosReader::~DosReader() { (void)close(); }

Result<void> DosReader::open(const char* path) {
    (void)close();
    struct stat st;
    int fd = dosfile_open(path, O_RDONLY, 0, st);
    if (fd < 0) return Errno::last();
    // Page-aligned, so that each block is read into whole pages.
    buf_ = static_cast<uint8_t*>(std::aligned_alloc(4096, CARRY + block_));
    if (!buf_) return io_close_failed(fd, ENOMEM);
    fd_ = fd;
    error_ = 0;
    ended_ = at_end_ = false;
    digest_ = nullptr;
    pos_ = len_ = 0;
    after_z_ = 0;
    loaded_ = read_ = 0;
    size_ = S_ISREG(st.st_mode) ? int64_t(st.st_size) : -1;
    // Read front to back: the kernel may read further ahead (a disk's files).
    if (S_ISREG(st.st_mode)) (void)posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return {};
}

Result<void> DosReader::close() {
    int err = 0;
    if (fd_ >= 0 && ::close(fd_) != 0) err = errno;
    fd_ = -1;
    std::free(buf_);
    buf_ = nullptr;
    pos_ = len_ = 0;
    ended_ = true;
    return Result<void>::from_errno(err);
}

Result<size_t> DosReader::read_block(uint8_t* at, size_t n) {
    // After a short read (a pipe, the carried bytes' overflow) the next read ends on a
    // block's edge again.
    size_t to_edge = block_ - size_t(read_ % block_);
    Result<size_t> got = io_read(signals_, fd_, at, n < to_edge ? n : to_edge);
    if (got) read_ += *got;
    return got;
}

bool DosReader::refill() {
    if (ended_ || fd_ < 0) return false;
    size_t unread = len_ - pos_, room;
    if (unread <= CARRY) {
        // The unread bytes move to just before the block's place: the read fills a
        // whole block behind them.
        std::memmove(buf_ + CARRY - unread, buf_ + pos_, unread);
        pos_ = CARRY - unread;
        len_ = CARRY;
        room = block_;
    } else if ((room = read_buffer_compact(buf_, pos_, len_, CARRY + block_)) == 0) {
        return false;
    }
    Result<size_t> got = read_block(buf_ + len_, room);
    if (!got || *got == 0) {
        error_ = got.error();
        ended_ = at_end_ = true;
        return false;
    }
    ptrdiff_t n = ptrdiff_t(*got);
    if (digest_) digest_->add(reinterpret_cast<const char*>(buf_ + len_), size_t(n));
    // Ctrl-Z ends the file: cut the block there and never read on.
    if (auto* z = static_cast<uint8_t*>(std::memchr(buf_ + len_, CTRL_Z, size_t(n)))) {
        ended_ = true;
        after_z_ = size_t(n - (z - (buf_ + len_)));
        n = z - (buf_ + len_);
    }
    len_ += size_t(n);
    loaded_ += uint64_t(n);
    return n > 0;
}

Result<void> DosReader::digest_rest() {
    while (fd_ >= 0 && !at_end_) {
        Result<size_t> got = read_block(buf_ + CARRY, block_);
        if (!got || *got == 0) {
            error_ = got.error();
            at_end_ = true;
            break;
        }
        if (digest_) digest_->add(reinterpret_cast<const char*>(buf_ + CARRY), *got);
    }
    pos_ = len_ = after_z_ = 0;
    ended_ = true;
    return status();
}

bool DosReader::raw_after_end(const uint8_t*& data, size_t& n) {
    if (after_z_ > 0) {
        data = buf_ + len_;
        n = after_z_;
        pos_ = len_ = after_z_ = 0;
        return true;
    }
    pos_ = len_ = 0;
    if (fd_ < 0 || at_end_ || !ended_) return false;
    Result<size_t> got = read_block(buf_ + CARRY, block_);
    if (!got || *got == 0) {
        error_ = got.error();
        at_end_ = true;
        return false;
    }
    data = buf_ + CARRY;
    n = *got;
    if (digest_) digest_->add(reinterpret_cast<const char*>(data), n);
    return true;
}

int DosReader::get_slow() {
    if (pos_ >= len_ && !refill()) return DOSFILE_EOF;
    uint8_t c = buf_[pos_];
    if (c != '\r') {
        ++pos_;
        return c;
    }
    // A CR as the block's last byte: its LF may be the next block's first.
    if (pos_ + 1 >= len_) refill();
    if (pos_ + 1 < len_ && buf_[pos_ + 1] == '\n') {
        pos_ += 2;
        return '\n';
    }
    ++pos_;
    return '\r';
}

size_t DosReader::get_line(char* buffer, size_t size) {
    if (size == 0) return 0;
    size_t n = 0, room = size - 1;
    while (n < room) {
        // Copy the plain stretch of the block at once; CR and the block's end go
        // through get() for the translation.
        const uint8_t* p = buf_ + pos_;
        size_t avail = len_ - pos_, span = room - n < avail ? room - n : avail;
        size_t k = 0;
        while (k < span && p[k] != '\n' && p[k] != '\r') ++k;
        if (k) std::memcpy(buffer + n, p, k);
        n += k;
        pos_ += k;
        if (k < span && p[k] == '\n') {
            buffer[n++] = '\n';
            ++pos_;
            break;
        }
        if (n == room) break;
        int c = get();
        if (c == DOSFILE_EOF) break;
        buffer[n++] = char(c);
        if (c == '\n') break;
    }
    buffer[n] = '\0';
    return n;
}

// ---- writing ---------------------------------------------------------------

DosWriter::~DosWriter() { (void)close(); }

Result<void> DosWriter::open(const char* path, const How& how) {
    Result<void> opened = open_without_emptying(path, how);
    return opened ? empty() : opened;
}

Result<void> DosWriter::open_without_emptying(const char* path, const How& how) {
    (void)close();
    int flags = O_WRONLY | (how.create ? O_CREAT : 0) | (how.create && how.only_new ? O_EXCL : 0) |
                (how.follow_links ? 0 : O_NOFOLLOW);
    struct stat st;
    int fd = dosfile_open(path, flags, how.mode, st);
    if (fd < 0) return Errno::last();
    fd_ = fd;
    write_to_ = io_write_to(fd);
    stream_ = dosfile_standard_stream(path) >= 0;
    if (S_ISREG(st.st_mode) && !stream_) {
        behind_ = std::make_unique<WriteBehind>(fd, signals_);
        buf_ = behind_->block();
        size_ = WriteBehind::BLOCK;
    } else {
        buf_ = new char[BLOCK];
        size_ = BLOCK;
    }
    error_ = 0;
    len_ = 0;
    written_size_ = 0;
    digester_ = how.keep_digest ? std::make_unique<Digester>() : nullptr;
    return {};
}

Result<void> DosWriter::empty() {
    if (fd_ < 0) return Errno(EBADF);
    if (stream_) return {};  // the shell set the stream up: `>>` keeps appending
    if (behind_) behind_->drain();
    Result<FileInfo> info = file_info(fd_);
    int err = info ? 0 : info.error();
    if (info && info->regular() && ::ftruncate(fd_, 0) != 0) err = errno;
    if (err) {
        (void)close();
        error_ = 0;
        return Errno(err);
    }
    return {};
}

void DosWriter::fail(int err) {
    if (error_ == 0) error_ = err ? err : EIO;
    len_ = 0;
}

void DosWriter::take_error() {
    if (int err = behind_ ? behind_->error() : 0; err && error_ == 0) fail(err);
}

bool DosWriter::send(const char* bytes, size_t n) {
    if (auto sent = io_write_all(signals_, fd_, bytes, n, write_to_); !sent) {
        fail(sent.error());
        return false;
    }
    if (digester_) digester_->add(bytes, n);
    written_size_ += n;
    return true;
}

void DosWriter::pass_on() {
    if (fd_ < 0 || error_ != 0 || len_ == 0) {
        len_ = 0;
        return;
    }
    if (!behind_) {
        send(buf_, len_);
        len_ = 0;
        return;
    }
    // Counted as handed over: the thread writes them in this order, or fails.
    if (digester_) digester_->add(buf_, len_);
    written_size_ += len_;
    behind_->hand_over(buf_, len_);
    buf_ = behind_->block();
    len_ = 0;
    take_error();
}

Result<void> DosWriter::flush() {
    if (fd_ < 0) return status();
    pass_on();
    if (behind_ && error_ == 0) {
        if (int err = behind_->drain()) fail(err);
    }
    return status();
}

void DosWriter::append(const char* bytes, size_t n) {
    // A long run (a whole block of a copy) goes out from where it is, not through
    // the buffer: one copy less, and the same bytes in the same order. A writing
    // thread needs the bytes in a block of its own.
    if (!behind_ && n >= BLOCK / 2 && error_ == 0 && fd_ >= 0) {
        if (!flush()) return;
        send(bytes, n);
        return;
    }
    while (n > 0 && error_ == 0 && fd_ >= 0) {
        if (len_ == size_) pass_on();
        size_t k = size_ - len_ < n ? size_ - len_ : n;
        std::memcpy(buf_ + len_, bytes, k);
        len_ += k;
        bytes += k;
        n -= k;
    }
}

void DosWriter::write_raw(const char* bytes, size_t n) {
    if (error_ == 0) append(bytes, n);
}

DosWriter::Room DosWriter::room() {
    if (fd_ < 0 || error_ != 0) return {scratch_, sizeof scratch_};
    if (size_ - len_ < sizeof scratch_) pass_on();
    return {buf_ + len_, size_ - len_};
}

void DosWriter::commit(size_t n) {
    if (fd_ < 0 || error_ != 0) return;
    len_ += n;
    if (len_ == size_) pass_on();
}

Result<void> DosWriter::sync() {
    if (Result<void> flushed = flush(); !flushed) return flushed;
    if (fd_ < 0) return Errno(EBADF);
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) fail(errno);
    return status();
}

Result<void> DosWriter::close() {
    if (fd_ < 0) return status();
    (void)flush();
    bool own_block = !behind_;
    behind_.reset();  // its thread ends, its blocks go
    if (::close(fd_) != 0 && errno != EINTR) fail(errno);
    fd_ = -1;
    if (own_block) delete[] buf_;
    buf_ = nullptr;
    len_ = 0;
    return status();
}

// ---- names -----------------------------------------------------------------

bool dosfile_exists(const char* name) { return access(file_name_path(name).c_str(), F_OK) == 0; }

NameKind dosfile_name_kind(const char* name) {
    struct stat st;
    if (lstat(file_name_path(name).c_str(), &st) != 0) return NameKind::Missing;
    if (S_ISLNK(st.st_mode)) return NameKind::Link;
    return S_ISREG(st.st_mode) ? NameKind::Regular : NameKind::Other;
}

// ---- digests -------------------------------------------------------------

Result<FileDigest> file_digest(Signals& signals, int fd) {
    static constexpr size_t BLOCK = 256 * 1024;
    char* block = new char[BLOCK];
    Digester digester;
    int err = 0;
    for (off_t at = 0;;) {
        ssize_t n = ::pread(fd, block, BLOCK, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n < 0) err = errno ? errno : EIO;
            break;
        }
        digester.add(block, size_t(n));
        at += n;
        if (signals.pending()) signals.dispatch();
    }
    delete[] block;
    if (err) return Errno(err);
    return digester.digest();
}
