#include "pc/devices/serial.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "pc/process/io.h"

namespace {

struct SerialState {
    int fd = -1;
    int error = 0;        // first failure; later writes fail at once
    bool saved = false;   // old_tio holds the line's settings to give back
    struct termios old_tio {};
    std::string path;
};

SerialState serial_state;

const char* serial_device() {
    const char* env = std::getenv("VELTRA_AUX");
    return env && *env ? env : "/dev/ttyS0";
}

bool serial_fail(int err) {
    serial_state.error = err ? err : EIO;
    return false;
}

bool serial_open() {
    SerialState& s = serial_state;
    s.path = serial_device();
    // A reader that went away must give a write error, not kill the program.
    static bool sigpipe_ignored = false;
    if (!sigpipe_ignored) {
        std::signal(SIGPIPE, SIG_IGN);
        sigpipe_ignored = true;
    }
    int fd = io_open(s.path.c_str(), O_WRONLY | O_NOCTTY, 0, IoAfterOpen::blocking);
    if (fd < 0) return serial_fail(errno);
    if (isatty(fd) && tcgetattr(fd, &s.old_tio) == 0) {
        // Only output post-processing goes off, so no byte is changed on the way;
        // speed, parity and flow control stay as the line was set.
        struct termios raw = s.old_tio;
        raw.c_oflag &= ~tcflag_t(OPOST);
        if (tcsetattr(fd, TCSANOW, &raw) != 0) {
            int err = errno;
            ::close(fd);
            return serial_fail(err);
        }
        s.saved = true;
    }
    s.fd = fd;
    return true;
}

}  // namespace

bool serial_is_open() { return serial_state.fd >= 0; }

bool serial_write(const char* bytes, size_t n) {
    SerialState& s = serial_state;
    if (s.error) return false;
    if (n == 0) return true;
    if (s.fd < 0 && !serial_open()) return false;
    if (int err = io_write_all(s.fd, bytes, n)) return serial_fail(err);
    return true;
}

const char* serial_path() {
    if (serial_state.fd < 0 && !serial_state.error) serial_state.path = serial_device();
    return serial_state.path.c_str();
}

int serial_error() { return serial_state.error; }

void serial_close() {
    SerialState& s = serial_state;
    if (s.fd >= 0) {
        // TCSANOW: the bytes written so far were processed when they were queued,
        // so restoring at once changes none of them, and waiting for the line to
        // drain could hang on a stopped line.
        if (s.saved) tcsetattr(s.fd, TCSANOW, &s.old_tio);
        ::close(s.fd);
    }
    s.fd = -1;
    s.saved = false;
    s.error = 0;
}
