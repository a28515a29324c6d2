#include "pc/dos/write_behind.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <csignal>
#include <pthread.h>
#include <system_error>
#include <unistd.h>

#include "pc/process/signals.h"

namespace {

// All n bytes to fd: 0, or the errno of the failure. A regular file never makes a
// write wait for a reader, so a plain loop over write() does.
int write_all(int fd, const char* bytes, size_t n) {
    while (n > 0) {
        ssize_t k = ::write(fd, bytes, n);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return k < 0 && errno ? errno : EIO;
        bytes += k;
        n -= size_t(k);
    }
    return 0;
}

}  // namespace

template <class Done>
void WriteBehind::wait(std::unique_lock<std::mutex>& held, Done done) {
    // An interrupt is acted on before the wait, every 50 ms of it (a slow disk) and
    // once it is over, as it would be around a write made here.
    for (bool over = false;;) {
        held.unlock();
        if (signals_.pending()) signals_.dispatch();
        held.lock();
        if (over) return;
        over = changed_.wait_for(held, std::chrono::milliseconds(50), done);
    }
}

WriteBehind::~WriteBehind() {
    {
        std::lock_guard<std::mutex> held(lock_);
        stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

char* WriteBehind::block() {
    std::unique_lock<std::mutex> held(lock_);
    auto free_one = [this] {
        for (bool free : free_)
            if (free) return true;
        return false;
    };
    wait(held, free_one);
    int i = 0;
    while (!free_[i]) ++i;
    if (!blocks_[i]) blocks_[i].reset(new char[BLOCK]);
    free_[i] = false;
    return blocks_[i].get();
}

void WriteBehind::hand_over(char* block, size_t n) {
    std::unique_lock<std::mutex> held(lock_);
    int i = 0;
    while (blocks_[i].get() != block) ++i;
    if (n == 0 || error_ != 0) {  // nothing to write, or dropped after a failure
        free_[i] = true;
        changed_.notify_all();
        return;
    }
    sizes_[i] = n;
    if (!thread_.joinable()) {
        // The thread is born with every signal blocked, so that none is taken there.
        sigset_t all, old;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &old);
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::system_error&) {
        }
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        if (!thread_.joinable()) {  // no thread to be had: written here and now
            error_ = write_all(fd_, block, n);
            free_[i] = true;
            return;
        }
    }
    queue_[(head_ + count_) % BLOCKS] = i;
    ++count_;
    changed_.notify_all();
}

int WriteBehind::drain() {
    std::unique_lock<std::mutex> held(lock_);
    wait(held, [this] { return count_ == 0 && !writing_; });
    return error_;
}

int WriteBehind::error() const {
    std::lock_guard<std::mutex> held(lock_);
    return error_;
}

void WriteBehind::run() {
    std::unique_lock<std::mutex> held(lock_);
    for (;;) {
        changed_.wait(held, [this] { return count_ > 0 || stop_; });
        if (count_ == 0) return;  // stopped with nothing left to write
        int i = queue_[head_];
        head_ = (head_ + 1) % BLOCKS;
        --count_;
        writing_ = true;
        bool write = error_ == 0;
        held.unlock();
        int err = write ? write_all(fd_, blocks_[i].get(), sizes_[i]) : 0;
        // The file is synced when whole (a backup, a rewritten source, a target): its
        // pages start on their way to the disk as they are written, so that the sync
        // has little left to wait for. A file system without a disk does nothing here.
        if (write && err == 0 && (unsent_ += sizes_[i]) >= EARLY_WRITEBACK) {
            (void)sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
            unsent_ = 0;
        }
        held.lock();
        if (error_ == 0) error_ = err;
        free_[i] = true;
        writing_ = false;
        changed_.notify_all();
    }
}
