// Writes to a regular file made by a thread of their own, so that a pass makes its
// next block while the kernel takes the last one (its copy into the page cache, the
// file system's new pages). Blocks are written in the order they were handed over,
// each whole; the first failure is kept and every block after it dropped. Memory stays
// constant: a few blocks of a fixed size, taken back when written. The thread has all
// signals blocked: they reach the program's own thread, which acts on them.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

class Signals;

class WriteBehind {
public:
    static constexpr size_t BLOCK = 512 * 1024;

    WriteBehind(int fd, Signals& signals) : fd_(fd), signals_(signals) {}
    ~WriteBehind();  // waits for the blocks handed over, then ends the thread
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // An empty block of BLOCK bytes to fill, waiting while every block is being written.
    char* block();
    // The block from block(), its first n bytes to be written. The thread starts with
    // the first block handed over.
    void hand_over(char* block, size_t n);
    // Waits until every block handed over is written: 0, or the errno of the first
    // failure.
    int drain();
    // The first failure so far (0: none), without waiting.
    int error() const;

private:
    static constexpr int BLOCKS = 3;
    static constexpr size_t EARLY_WRITEBACK = 8 * 1024 * 1024;
    void run();
    // Waits until done() holds, the signals dispatched meanwhile.
    template <class Done>
    void wait(std::unique_lock<std::mutex>& held, Done done);
    int fd_;
    Signals& signals_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::unique_ptr<char[]> blocks_[BLOCKS];
    size_t sizes_[BLOCKS] = {};
    bool free_[BLOCKS] = {true, true, true};
    // Handed-over blocks in order: a ring of indexes.
    int queue_[BLOCKS] = {};
    int head_ = 0, count_ = 0;
    bool writing_ = false;  // the thread holds a block
    bool stop_ = false;
    int error_ = 0;
    size_t unsent_ = 0;  // written since the last start of the writeback (the thread's own)
    std::thread thread_;
};
