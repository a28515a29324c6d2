// An exclusive advisory lock (flock) on an open file, so that two runs never work on
// one file at once. It is held through its own duplicate of the descriptor, so it
// outlives the stream it was taken through, until release() or destruction.
#pragma once

#include "pc/process/result.h"

class FileLock {
public:
    enum class Take { Locked, InUse };

    FileLock() = default;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock() { release(); }

    // Never waits: InUse when another open of the file holds a lock on it.
    ::Result<Take> take(int fd);
    void release();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};
