// DOS text-mode files. Reading: a CR LF pair gives LF, a lone CR stays, Ctrl-Z ends
// the file. Writing: every LF is stored as CR LF. Both work on blocks of a fixed size,
// so memory stays constant whatever the file's size.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int DOSFILE_EOF = -1;

class DosReader {
public:
    DosReader() = default;
    DosReader(const DosReader&) = delete;
    DosReader& operator=(const DosReader&) = delete;
    ~DosReader();

    bool open(const char* path);  // false with errno set
    bool is_open() const { return fd_ >= 0; }
    // Next character, 0..255, or DOSFILE_EOF at the end (or at a Ctrl-Z).
    int get();
    // Reads like fgets: at most size - 1 characters, stopping after the first LF;
    // zero-terminated. Returns the count read, 0 at the end.
    size_t get_line(char* buffer, size_t size);
    // A read error ended the file early (errno in error()).
    bool failed() const { return error_ != 0; }
    int error() const { return error_; }
    bool close();

    // Raw block access for fast passes: the unread bytes of the current block, before
    // text-mode translation. refill() loads the next block; false at the end.
    const uint8_t* raw_begin() const { return buf_ + pos_; }
    const uint8_t* raw_end() const { return buf_ + len_; }
    void raw_consume(size_t n) { pos_ += n; }
    bool refill();
    bool at_ctrl_z() const { return ended_; }

private:
    static constexpr size_t BLOCK = 64 * 1024;
    int fd_ = -1;
    int error_ = 0;
    bool ended_ = false;  // Ctrl-Z seen or end of file reached
    size_t pos_ = 0, len_ = 0;
    uint8_t* buf_ = nullptr;
};

class DosWriter {
public:
    DosWriter() = default;
    DosWriter(const DosWriter&) = delete;
    DosWriter& operator=(const DosWriter&) = delete;
    ~DosWriter();

    // Creates the file, or empties it if it exists. False with errno set.
    bool open(const char* path);
    bool is_open() const { return fd_ >= 0; }
    void put(int c);                            // LF stored as CR LF
    void write(const char* bytes, size_t n);    // the same, for a run of bytes
    void write_raw(const char* bytes, size_t n);  // no translation
    bool flush();
    bool sync();   // flush, then fsync
    bool close();  // flush and close; false if any write or the close failed
    bool failed() const { return error_ != 0; }
    int error() const { return error_; }

private:
    static constexpr size_t BLOCK = 64 * 1024;
    int fd_ = -1;
    int error_ = 0;
    size_t len_ = 0;
    char* buf_ = nullptr;
};

// The run time's existence test (access with mode 0).
bool dosfile_exists(const char* path);
// True when both names lead to the same file (the same device and inode).
bool dosfile_same_file(const char* a, const char* b);
