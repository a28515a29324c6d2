// Key input from a file descriptor, waiting in poll() beside the signal pipe.
#include "pc/input/keyboard_fd.h"

#include <cerrno>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "pc/input/keys.h"
#include "pc/process/io.h"
#include "pc/process/read_buffer.h"
#include "pc/process/tty.h"

namespace {
// How long the rest of an escape sequence may take: more than a terminal needs to send
// one, too little to be noticed after a lone Esc.
constexpr int ESC_TIME_MS = 50;

int remaining_ms(int64_t deadline) {
    if (deadline < 0) return -1;
    int64_t left = deadline - io_monotonic_ms();
    return left > 0 ? int(left) : 0;
}

int shorter(int a, int b) { return a < 0 ? b : b < 0 ? a : (a < b ? a : b); }

// A pipe's byte as a key: the byte itself, with LF as CR since scripts type lines.
uint16_t pipe_word(uint8_t b) {
    if (b == '\n') b = '\r';
    return key_word(keys_scan_code(b), b);
}
}  // namespace

void KeyboardFd::use(int fd) {
    if (fd == fd_) return;
    reset();
    fd_ = fd;
}

void KeyboardFd::reset() {
    fd_ = -1;
    eof_ = false;
    after_cr_ = false;
    head_ = tail_ = 0;
    keys_.clear();
}

// Reads what is there (waiting up to timeout_ms). True when bytes came.
bool KeyboardFd::fill(int timeout_ms) {
    if (eof_ || io_wait(signals_, fd_, POLLIN, timeout_ms).value_or(IoWait::TimedOut) != IoWait::Ready) return false;
    if (read_buffer_compact(bytes_, head_, tail_, CAPACITY) == 0) return false;
    ssize_t n = ::read(fd_, bytes_ + tail_, CAPACITY - tail_);
    if (n > 0) {
        tail_ += size_t(n);
        bytes_at_ = io_monotonic_ms();
        return true;
    }
    if (n == 0 || (errno != EINTR && errno != EAGAIN)) eof_ = true;
    return false;
}

// Turns the queued bytes into keys, as far as they are complete.
void KeyboardFd::decode(bool timed_out) {
    while (partial()) {
        bool full = head_ == 0 && tail_ == CAPACITY;  // a "prefix" this long is no key
        KeysResult r = keys_decode(keys_terminal_table(), bytes_ + head_, tail_ - head_, timed_out || full);
        if (r.status == KeysStatus::NeedMore || r.status == KeysStatus::None) return;
        if (r.status == KeysStatus::Key) keys_.push_back(r.word);
        head_ += r.used;
    }
}

bool KeyboardFd::wait(int timeout_ms) {
    int64_t deadline = timeout_ms < 0 ? -1 : io_monotonic_ms() + timeout_ms;
    if (terminal_ && !key_mode_) {
        tty_.key_mode();
        key_mode_ = true;
    }
    for (;;) {
        if (!terminal_) {
            // A CR LF from a DOS text file is one line end: the LF after a CR is no key.
            if (partial() && after_cr_ && bytes_[head_] == '\n') {
                ++head_;
                after_cr_ = false;
                continue;
            }
            if (partial()) return true;
        } else {
            bool expired = partial() && io_monotonic_ms() >= bytes_at_ + ESC_TIME_MS;
            if (expired && fill(0)) continue;  // bytes already there belong to the sequence
            decode(expired);
            if (!keys_.empty()) return true;
        }
        if (eof_) break;
        int wait_ms = remaining_ms(deadline);
        if (partial()) wait_ms = shorter(wait_ms, remaining_ms(bytes_at_ + ESC_TIME_MS));
        if (fill(wait_ms)) continue;
        if (eof_) continue;
        if (deadline >= 0 && io_monotonic_ms() >= deadline) {
            if (terminal_) decode(partial() && io_monotonic_ms() >= bytes_at_ + ESC_TIME_MS);
            return !keys_.empty();
        }
    }
    // At the end of input: what is left counts as complete, then the timeout is held.
    decode(true);
    if (!keys_.empty()) return true;
    if (deadline >= 0) {
        int left;
        while ((left = remaining_ms(deadline)) > 0) (void)io_wait(signals_, -1, 0, left);
    }
    return false;
}

uint16_t KeyboardFd::read() {
    if (!terminal_) {
        if (!partial()) return 0;
        after_cr_ = bytes_[head_] == '\r';
        return pipe_word(bytes_[head_++]);
    }
    if (keys_.empty()) return 0;
    uint16_t w = keys_.front();
    keys_.pop_front();
    return w;
}

bool KeyboardFd::ended() { return eof_ && !partial() && keys_.empty(); }

void KeyboardFd::flush() {
    if (!terminal_) return;
    if (fd_ >= 0) tcflush(fd_, TCIFLUSH);
    head_ = tail_ = 0;
    keys_.clear();
}
