// Catches what is written to a file descriptor (standard output or error) while the
// object lives; text() gives the bytes so far.
#pragma once
#include <cstdio>
#include <string>
#include <unistd.h>

#include "tests/support/temp_files.h"

class FdCapture {
public:
    explicit FdCapture(int fd) : fd_(fd) {
        char name[] = "/tmp/vk_capture_XXXXXX";
        int file = mkstemp(name);
        path_ = name;
        std::fflush(nullptr);
        saved_ = dup(fd_);
        dup2(file, fd_);
        close(file);
    }
    ~FdCapture() {
        dup2(saved_, fd_);
        close(saved_);
        unlink(path_.c_str());
    }
    FdCapture(const FdCapture&) = delete;
    FdCapture& operator=(const FdCapture&) = delete;

    std::string text() const { return read_file(path_); }

private:
    int fd_;
    int saved_;
    std::string path_;
};
