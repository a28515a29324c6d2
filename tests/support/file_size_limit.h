// The file size limit (ulimit -f) for one scope, with SIGXFSZ ignored so that a write
// past it fails as a write.
#pragma once
#include <sys/resource.h>

#include "tests/support/ignored_signal.h"

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit lower = saved_;
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    IgnoredSignal file_size_signal_{SIGXFSZ};
    rlimit saved_{};
};
