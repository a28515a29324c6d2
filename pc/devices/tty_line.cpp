#include "pc/devices/tty_line.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pc/devices/device_wait.h"
#include "pc/devices/serial_stty.h"
#include "pc/process/io.h"

namespace {

// Raw for the run: no byte from the machine is echoed, edited, turned into a signal or
// translated, and none of ours is changed on the way out. The handshake bits, the
// speed and the character size and parity stay as they are (stty and the flow mode
// set those).
void make_raw(struct termios& tio) {
    tio.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IMAXBEL);
#ifdef IUCLC
    tio.c_iflag &= ~tcflag_t(IUCLC);
#endif
    tio.c_oflag &= ~tcflag_t(OPOST);
    tio.c_lflag &= ~tcflag_t(ECHO | ECHOE | ECHOK | ECHONL | ECHOCTL | ECHOKE | ICANON | ISIG | IEXTEN);
    tio.c_cflag |= CREAD;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
}

void set_flow(struct termios& tio, SerialFlow flow) {
    switch (flow) {
    case SerialFlow::XonXoff:
        tio.c_iflag &= ~tcflag_t(IXON);
        break;
    case SerialFlow::RtsCts:
        tio.c_cflag |= CRTSCTS;
        break;
    case SerialFlow::None:
        tio.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
        tio.c_cflag &= ~tcflag_t(CRTSCTS);
        break;
    case SerialFlow::Line:
    case SerialFlow::Invalid:
        break;
    }
}

}  // namespace

Result<void> TtyLine::open(const std::string& device, const LineOpen& how, std::string& message) {
    close();
    bool reading = how.receive || how.flow == SerialFlow::XonXoff;
    // Non-blocking for good: every wait is a poll that also sees the keyboard and the
    // signals. The open doesn't wait either (a FIFO without a reader fails with ENXIO,
    // a modem line doesn't wait for carrier).
    Result<int> opened = io_open(device.c_str(), (reading ? O_RDWR : O_WRONLY) | O_NOCTTY, 0, IoAfterOpen::NonBlocking);
    int err = opened.error();
    if (!opened && reading && !how.receive && (err == EACCES || err == EISDIR || err == EROFS)) {
        opened = io_open(device.c_str(), O_WRONLY | O_NOCTTY, 0, IoAfterOpen::NonBlocking);
        reading = false;
    }
    if (!opened) return Errno(opened.error());
    int fd = *opened;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && !how.receive && ftruncate(fd, 0) != 0)
        return io_close_failed(fd, errno);
    fd_ = fd;
    tty_ = isatty(fd);
    reading_ = reading && (tty_ || how.receive);
    if (!tty_) {
        // stty says what it thinks of a file or pipe standing for the line.
        if (!how.stty.empty()) return serial_run_stty(signals_, fd, how.stty, message);
        return {};
    }
    if (tcgetattr(fd, &old_) != 0) return Errno::last();
    saved_ = true;
    if (!set_line(how)) return Errno::last();
    if (!how.stty.empty()) {
        if (Result<void> set = serial_run_stty(signals_, fd, how.stty, message); !set) return set;
        // stty may have cleared the shared O_NONBLOCK flag; every wait here is a poll.
        int fl = fcntl(fd, F_GETFL);
        if (fl < 0 || fcntl(fd, F_SETFL, fl | O_NONBLOCK) < 0) return Errno::last();
        if (tcgetattr(fd, &run_) != 0) return Errno::last();
        set_flow(run_, how.flow);
        if (how.flow == SerialFlow::XonXoff && (old_.c_iflag & IXON)) run_.c_iflag |= IXON;
        if (tcsetattr(fd, TCSANOW, &run_) != 0) return Errno::last();
    }
    return {};
}

bool TtyLine::set_line(const LineOpen& how) {
    run_ = old_;
    make_raw(run_);
    set_flow(run_, how.flow);
    // A DC3 the machine sent before we came was taken by the kernel, which now holds
    // the line: the first byte goes under the kernel's IXON to find out.
    probe_ixon_ = how.flow == SerialFlow::XonXoff && (old_.c_iflag & IXON) && !how.receive;
    if (probe_ixon_) run_.c_iflag |= IXON;
    return tcsetattr(fd_, TCSANOW, &run_) == 0;
}

Result<LineMoved> TtyLine::write(const char* bytes, size_t n) {
    if (probe_ixon_) {
        probe_ixon_ = false;
        ssize_t k = ::write(fd_, bytes, 1);
        int err = errno;
        run_.c_iflag &= ~tcflag_t(IXON);
        tcsetattr(fd_, TCSANOW, &run_);
        if (k == 1) return LineMoved{1, false};
        if (k < 0 && err == EIO) return LineMoved{0, true};
        if (k < 0 && err != EAGAIN && err != EINTR) return Errno(err);
        held_ = true;
        return LineMoved{};
    }
    ssize_t k = ::write(fd_, bytes, n);
    if (k < 0 && (errno == EAGAIN || errno == EINTR)) return LineMoved{};
    if (k == 0 && n > 0) return Errno(EIO);
    if (k < 0 && errno == EIO && tty_) return LineMoved{0, true};  // a terminal whose other side closed
    if (k < 0) return Errno::last();
    return LineMoved{size_t(k), false};
}

bool TtyLine::held() {
    bool was = held_;
    held_ = false;
    return was;
}

Result<LineMoved> TtyLine::read(char* buffer, size_t size) {
    ssize_t n = ::read(fd_, buffer, size);
    if (n > 0) return LineMoved{size_t(n), false};
    if (n == 0) return LineMoved{0, true};  // a file ended, a FIFO's writer left, a terminal hung up
    if (errno == EAGAIN || errno == EINTR) return LineMoved{};
    if (errno == EIO && tty_) return LineMoved{0, true};  // a terminal whose other side closed
    return Errno::last();
}

LineReady TtyLine::wait(bool for_write, bool for_read, int timeout_ms, StopKey stop_key) {
    short events = short((for_write ? POLLOUT : 0) | (for_read && reading_ ? POLLIN : 0));
    // A terminal is watched for its hang-up in every wait.
    int fd = events || tty_ ? fd_ : -1;
    DeviceReady ready = device_wait(signals_, fd, events, timeout_ms, stop_key);
    LineReady out;
    out.readable = ready.revents & POLLIN;
    out.writable = ready.revents & POLLOUT;
    out.hung_up = (ready.revents & (POLLHUP | POLLERR)) != 0;
    out.stop_key = ready.stop_key;
    return out;
}

long TtyLine::queued() {
    if (!tty_ || fd_ < 0) return 0;
    if (probe_) return probe_(fd_);
    int n = 0;
    return ioctl(fd_, TIOCOUTQ, &n) == 0 ? n : 0;
}

void TtyLine::drop_queue() {
    if (tty_ && fd_ >= 0) tcflush(fd_, TCOFLUSH);
}

void TtyLine::give_back() {
    if (saved_) tcsetattr(fd_, TCSANOW, &old_);
    saved_ = false;
}

void TtyLine::abandon() {
    if (fd_ < 0) return;
    drop_queue();
    give_back();
}

void TtyLine::close() {
    if (fd_ < 0) return;
    // The bytes written so far were processed when they were queued, so the old
    // settings change none of them.
    give_back();
    ::close(fd_);
    fd_ = -1;
    tty_ = reading_ = probe_ixon_ = held_ = false;
}
