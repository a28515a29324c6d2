// DOS text-mode files. Reading: a CR LF pair gives LF, a lone CR stays, Ctrl-Z ends
// the file. Writing: the bytes as they are (a pass writes its own CR LF). Both work on
// blocks of a fixed size, so memory stays constant whatever the file's size.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sys/types.h>

#include "pc/dos/file_digest.h"
#include "pc/dos/write_behind.h"
#include "pc/process/io.h"
#include "pc/process/result.h"

constexpr int DOSFILE_EOF = -1;

// What an open file is: its identity (device and inode), kind, permission bits, owner
// and size.
struct FileInfo {
    dev_t dev = 0;
    ino_t ino = 0;
    mode_t mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    off_t size = 0;
    bool regular() const;
    mode_t permissions() const { return mode & 0777; }
    bool same_file(const FileInfo& other) const { return dev == other.dev && ino == other.ino; }
};
// What the descriptor is; fails when it can't be examined.
Result<FileInfo> file_info(int fd);

class DosWriter;
class Signals;

class DosReader {
public:
    // A regular file is read in blocks of this size at offsets that are multiples of
    // it; the unread end of the last block (a partial line) is kept just before the
    // next one, so the bytes stay contiguous without reading anything twice.
    static constexpr size_t BLOCK = 256 * 1024;

    // Its reads watch signals (the runtime's); so do the passes that read through it.
    // Another block size (a multiple of 4096) lets a test meet many block edges in a
    // small file.
    explicit DosReader(Signals& signals, size_t block = BLOCK) : signals_(signals), block_(block) {}
    DosReader(const DosReader&) = delete;
    DosReader& operator=(const DosReader&) = delete;
    ~DosReader();

    Result<void> open(const char* path);
    bool is_open() const { return fd_ >= 0; }
    // Next character, 0..255, or DOSFILE_EOF at the end (or at a Ctrl-Z). Inline:
    // it is the per-character path of every pass; only CR and the block's end
    // take the slow way.
    int get() {
        if (pos_ < len_ && buf_[pos_] != '\r') return buf_[pos_++];
        return get_slow();
    }
    // Reads like fgets: at most size - 1 characters, stopping after the first LF;
    // zero-terminated. Returns the count read, 0 at the end.
    size_t get_line(char* buffer, size_t size);
    // A read error ended the file early (its errno in error()): kept, as a stream
    // keeps it, for the pass that reads on to find at its end.
    bool failed() const { return error_ != 0; }
    int error() const { return error_; }
    // The kept read error, if any, as a result.
    Result<void> status() const { return Result<void>::from_errno(error_); }
    Result<void> close();
    int descriptor() const { return fd_; }
    Signals& signals() const { return signals_; }

    // Raw block access for fast passes: the unread bytes of the current block, before
    // text-mode translation, so CR LF pairs and lone CRs appear as they are in the
    // file and the caller handles CR itself (a pair may straddle two blocks). A
    // block never reaches past a Ctrl-Z: the reader cuts the data at the first 26
    // when it loads it, so no 26 and nothing after it ever shows here. Raw reads
    // and get()/get_line() may be mixed freely: they share one position.
    const uint8_t* raw_begin() const { return buf_ + pos_; }
    const uint8_t* raw_end() const { return buf_ + len_; }
    void raw_consume(size_t n) { pos_ += n; }
    // Keeps the unread bytes at the front of the buffer and reads more after them.
    // True when new bytes arrived; false at the end of the file, after a Ctrl-Z, on a
    // read error, or when the buffer is already full of unread bytes.
    bool refill();
    // Nothing more will be read from the file (end, Ctrl-Z or error); bytes already
    // in the block may still be unread.
    bool at_ctrl_z() const { return ended_; }
    // Bytes of the file taken so far (read and consumed), and the file's size when it
    // is a regular file (-1 otherwise): how far a pass has come.
    uint64_t position() const { return loaded_ - (len_ - pos_); }
    int64_t size() const { return size_; }

    // Every byte read from the file from now on also goes into digest as it is, the
    // bytes from a Ctrl-Z on included (the digest of the file while its text is read).
    void digest_to(Digester* digest) { digest_ = digest; }
    // Reads the rest of the file, after a Ctrl-Z too, into the digest only. Fails on
    // a read error.
    Result<void> digest_rest();
    // The text ended at a Ctrl-Z (not at the file's end).
    bool ended_at_ctrl_z() const { return after_z_ > 0 || (ended_ && !at_end_); }
    // After the text's end: the next block of the file's bytes from the Ctrl-Z on, as
    // they are (the unread text is dropped). False when none are left or on a read
    // error (failed()).
    bool raw_after_end(const uint8_t*& data, size_t& n);

private:
    // Room for the unread bytes carried in front of a block; more of them than that
    // go to the buffer's front, and the read after them fills what is left.
    static constexpr size_t CARRY = 64 * 1024;
    int get_slow();
    Signals& signals_;
    // Reads up to n bytes into at, to an offset of the file that is a multiple of
    // the block where it can; the count, 0 at the end.
    Result<size_t> read_block(uint8_t* at, size_t n);
    size_t block_;
    int fd_ = -1;
    int error_ = 0;
    bool ended_ = false;  // Ctrl-Z seen or end of file reached
    bool at_end_ = false;  // end of file reached (or a read error)
    Digester* digest_ = nullptr;
    size_t pos_ = 0, len_ = 0;
    size_t after_z_ = 0;  // the block's bytes from a Ctrl-Z on, kept behind len_
    uint64_t loaded_ = 0;
    uint64_t read_ = 0;  // bytes read from the file (a Ctrl-Z and what follows it too)
    int64_t size_ = -1;
    uint8_t* buf_ = nullptr;
};

class DosWriter {
public:
    // Its writes watch signals (the runtime's).
    explicit DosWriter(Signals& signals) : signals_(signals) {}
    DosWriter(const DosWriter&) = delete;
    DosWriter& operator=(const DosWriter&) = delete;
    ~DosWriter();

    // How a writer opens its file. By default: created if missing with the bits given
    // (under the umask), and never through a symbolic link at the name (ELOOP), so a
    // planted link can't redirect a write. With keep_digest, written() also tells
    // the digest of the bytes written.
    struct How {
        mode_t mode = 0666;
        bool follow_links = false;
        bool create = true;
        bool only_new = false;  // with create: fails (EEXIST) when anything is at the name
        bool keep_digest = false;
    };

    // Opens the file and empties it.
    Result<void> open(const char* path, const How& how);
    Result<void> open(const char* path) { return open(path, How{}); }
    // The same without emptying an existing file, so the caller can look at what was
    // opened first; empty() then truncates it (a regular file; others have nothing to cut).
    Result<void> open_without_emptying(const char* path, const How& how);
    Result<void> empty();
    bool is_open() const { return fd_ >= 0; }
    int descriptor() const { return fd_; }
    Signals& signals() const { return signals_; }
    // The bytes handed to the file so far: their count, and their digest when asked for
    // at the opening.
    FileDigest written() const { return digester_ ? digester_->digest() : FileDigest{written_size_, 0}; }
    void write_raw(const char* bytes, size_t n);  // as they are, no translation
    // The writer's own block, for a sink that gathers its pieces in place: where the
    // next bytes go and how many fit (never fewer than 512). commit(n) takes n bytes
    // written there; a full block goes on to the file.
    struct Room {
        char* at;
        size_t size;
    };
    Room room();
    void commit(size_t n);
    // Each fails with the first failure of the writer so far.
    Result<void> flush();  // writes the buffered bytes out
    Result<void> sync();   // flush, then fsync (a file that can't be synced, a pipe, is no error)
    Result<void> close();  // flush and close
    // The first error is kept, as a stream keeps it; every write after it is dropped.
    bool failed() const { return error_ != 0; }
    int error() const { return error_; }
    Result<void> status() const { return Result<void>::from_errno(error_); }

private:
    static constexpr size_t BLOCK = 64 * 1024;
    void append(const char* bytes, size_t n);
    bool send(const char* bytes, size_t n);
    // The block's bytes go on to the file (written, or handed to the writing thread).
    void pass_on();
    void fail(int err);
    // The writing thread's first failure, if any, becomes the writer's.
    void take_error();
    Signals& signals_;
    // A regular file's blocks are written by a thread of their own (the block is one
    // of its blocks then); other files are written here, in the caller's waits.
    std::unique_ptr<WriteBehind> behind_;
    size_t size_ = 0;  // of the block
    char scratch_[512];  // the room of a closed writer: what goes there is dropped
    int fd_ = -1;
    IoWriteTo write_to_ = IoWriteTo::Plain;  // learnt at the opening
    bool stream_ = false;  // a standard stream, never emptied
    int error_ = 0;
    size_t len_ = 0;
    uint64_t written_size_ = 0;
    std::unique_ptr<Digester> digester_;  // with keep_digest
    char* buf_ = nullptr;
};

// The digest of the whole file behind fd, read from its start with pread (the
// descriptor's position stays), signals dispatched between the blocks. Fails when a
// read failed. (A copy that is digested on its way: file_copy.)
Result<FileDigest> file_digest(Signals& signals, int fd);

// A standard stream's own name ("/dev/stdin", "/dev/stdout", "/dev/stderr"): its
// descriptor, else -1. Opening such a name takes the stream as the shell set it up
// (a copy of the descriptor): no link refused, nothing emptied.
int dosfile_standard_stream(const char* name);

// The run time's existence test (access with mode 0).
bool dosfile_exists(const char* name);
// What a name itself is, a link not followed.
enum class NameKind { Missing, Regular, Link, Other };
NameKind dosfile_name_kind(const char* name);

// Every open and test here takes a DOS name: "PART." reaches the file PART when no
// file "PART." exists (pc/dos/file_name.h).
