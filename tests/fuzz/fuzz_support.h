// Shared pieces of the fuzz targets: a property check that stops the run, a file in
// memory that the DOS streams open by name, and the text-mode reading of
// a byte string written out plainly, for comparing against.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

// A property that must hold for every input; a violation is a finding.
#define FUZZ_CHECK(cond)                                                              \
    do {                                                                              \
        if (!(cond)) {                                                                \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", #cond, __FILE__,    \
                         __LINE__);                                                   \
            std::abort();                                                             \
        }                                                                             \
    } while (0)

// A file in memory: a regular file on the tmpfs /dev/shm, else in /tmp (the writers
// refuse to follow a link, so /proc/self/fd of a memfd won't do), opened by name by
// DosReader/DosWriter and read and written here through its own descriptor.
class MemFile {
public:
    MemFile() {
        for (const char* folder : {"/dev/shm", "/tmp"}) {
            std::string name = std::string(folder) + "/vk-fuzz-XXXXXX";
            fd_ = mkstemp(name.data());
            path_ = name;
            if (fd_ >= 0) break;
        }
        FUZZ_CHECK(fd_ >= 0);
    }
    MemFile(const MemFile&) = delete;
    MemFile& operator=(const MemFile&) = delete;
    ~MemFile() {
        unlink(path_.c_str());
        close(fd_);
    }

    const char* path() const { return path_.c_str(); }
    void set(const std::string& bytes) {
        FUZZ_CHECK(ftruncate(fd_, 0) == 0);
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = pwrite(fd_, bytes.data() + done, bytes.size() - done, off_t(done));
            FUZZ_CHECK(n > 0);
            done += size_t(n);
        }
    }
    std::string get() const {
        std::string out;
        char buf[65536];
        off_t at = 0;
        for (ssize_t n; (n = pread(fd_, buf, sizeof buf, at)) > 0; at += n) out.append(buf, size_t(n));
        return out;
    }

private:
    int fd_;
    std::string path_;
};

// What a text-mode read gives: nothing from the first Ctrl-Z on, CR LF as LF.
inline std::string dos_text(const std::string& raw) {
    std::string out;
    size_t end = raw.find('\x1a');
    if (end == std::string::npos) end = raw.size();
    for (size_t i = 0; i < end; ++i) {
        if (raw[i] == '\r' && i + 1 < end && raw[i + 1] == '\n') continue;
        out += raw[i];
    }
    return out;
}

// Inputs near the reader's 64 KiB block edge catch CR LF pairs and line reads split
// between blocks: a first byte with the high bit set asks for a lead-in of filler
// that ends just before the edge. The filler holds no byte with a meaning.
inline std::string fuzz_with_lead_in(const uint8_t* data, size_t size) {
    if (size == 0) return {};
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 0x80) text.insert(0, 65536 - (data[0] & 0x7F) * 2, 'x');
    return text;
}
