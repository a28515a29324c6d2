#include "pc/process/tty.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "pc/process/io.h"

Tty::~Tty() {
    if (own_fd_) ::close(fd_);
}

void Tty::apply(const termios& t) {
    // TCSADRAIN keeps typed-ahead keys, as the PC's keyboard buffer did.
    while (tcsetattr(fd_, TCSADRAIN, &t) != 0 && errno == EINTR) {
    }
}

void Tty::give_up() {
    restore();
    if (own_fd_) ::close(fd_);
    own_fd_ = false;
    fd_ = -1;
    forgone_ = true;
}

bool Tty::open() {
    if (tried_) return fd_ >= 0;
    tried_ = true;
    if (forgone_) return false;
    int fd = -1;
    if (isatty(STDOUT_FILENO)) {
        fd = STDOUT_FILENO;
    } else {
        fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return false;
        own_fd_ = true;
    }
    if (tcgetattr(fd, &saved_) != 0) {
        if (own_fd_) ::close(fd);
        own_fd_ = false;
        return false;
    }
    fd_ = fd;
    return true;
}

bool Tty::stdin_is_terminal() const { return !forgone_ && isatty(STDIN_FILENO) == 1; }

void Tty::key_mode() {
    if (fd_ < 0) return;
    termios t = saved_;
    t.c_lflag &= tcflag_t(~(ICANON | ECHO));
    t.c_lflag |= ISIG;  // Ctrl-C still ends the program, as Ctrl-Break did
    t.c_iflag &= tcflag_t(~IXON);  // Ctrl-S and Ctrl-Q reach the program
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    apply(t);
    mode_ = TtyMode::Key;
}

void Tty::line_mode() {
    if (fd_ < 0) return;
    apply(saved_);
    mode_ = TtyMode::Line;
}

void Tty::restore() {
    if (fd_ < 0) return;
    apply(saved_);
    mode_ = TtyMode::Saved;
}

void Tty::set_mode(TtyMode mode) {
    switch (mode) {
    case TtyMode::Key: key_mode(); break;
    case TtyMode::Line: line_mode(); break;
    case TtyMode::Saved: restore(); break;
    }
}

bool Tty::write(const char* bytes, unsigned long n) {
    if (fd_ < 0) return false;
    // Only an ending signal is acted on here: a stop or a redraw waits for the frame.
    return io_write_all(signals_, fd_, bytes, n, IoSignals::EndOnly).ok();
}
