#include "pc/devices/serial.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "pc/devices/device_wait.h"
#include "pc/devices/serial_stty.h"
#include "pc/dos/clock.h"
#include "pc/process/io.h"
#include "pc/process/lifecycle.h"
#include "pc/process/signals.h"

long serial_driver_queue(int fd) {
    int n = 0;
    return ioctl(fd, TIOCOUTQ, &n) == 0 ? n : -1;
}

namespace {

constexpr char DC1 = 0x11, DC3 = 0x13;
// With the program's own XON/XOFF: at most this many bytes between two looks at the
// line, and the driver's queue kept as short, so that after the machine's DC3 only a
// few dozen bytes (queue, one write and the UART's FIFO) still reach it.
constexpr size_t OWN_FLOW_CHUNK = 16;
constexpr long OWN_FLOW_QUEUE = 16;
constexpr int64_t STATUS_EVERY_MS = 100;

struct SerialState {
    SerialSettings settings;
    bool configured = false;
    SerialObserver* observer = nullptr;
    int fd = -1;
    bool tty = false;
    bool reading = false;   // opened for reading too (own XON/XOFF, or a receive)
    bool own_flow = false;  // DC3/DC1 handled here
    int error = 0;          // first failure; later writes fail at once
    bool stopped = false;   // Esc
    bool saved = false;     // old_tio holds the line's settings to give back
    struct termios old_tio {};
    std::string path;
    std::string stty_message;
    uint64_t written = 0;
    uint64_t out = 0;       // bytes that went out, once settled
    bool settled = false;   // out is final (drained, or the queue dropped)
    int64_t xoff_since = -1;
    int64_t last_status = -1;
    SerialQueueProbe probe = serial_driver_queue;
};

SerialState serial_state;

long serial_queued(int fd) { return serial_state.probe(fd); }

bool serial_fail(int err) {
    serial_state.error = err ? err : EIO;
    return false;
}

// Bytes handed to the device less those the driver still holds (which never left).
uint64_t serial_count_out() {
    SerialState& s = serial_state;
    long queued = s.tty ? serial_queued(s.fd) : 0;
    uint64_t q = queued > 0 ? uint64_t(queued) : 0;
    return q < s.written ? s.written - q : 0;
}

// Before the driver's queue is dropped: what went out is counted first.
void serial_drop_queue() {
    SerialState& s = serial_state;
    if (!s.settled) s.out = serial_count_out();
    s.settled = true;
    if (s.tty) tcflush(s.fd, TCOFLUSH);
}

// Gives the line its settings back at once: nothing still queued is waited for.
void serial_abandon() {
    SerialState& s = serial_state;
    if (s.fd < 0) return;
    serial_drop_queue();
    if (s.saved) tcsetattr(s.fd, TCSANOW, &s.old_tio);
    s.saved = false;
}

void serial_report(bool force) {
    SerialState& s = serial_state;
    if (!s.observer) return;
    int64_t now = clock_now_ms();
    if (!force && s.last_status >= 0 && now - s.last_status < STATUS_EVERY_MS) return;
    s.last_status = now;
    SerialStatus st;
    st.written = s.written;
    st.xoff_since_ms = s.xoff_since;
    s.observer->status(st);
}

// What the machine sent while we send: DC3 stops, DC1 goes on, the rest is dropped.
// False when the line went away.
bool serial_take_flow_bytes() {
    SerialState& s = serial_state;
    char bytes[64];
    for (;;) {
        ssize_t n = ::read(s.fd, bytes, sizeof bytes);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) return true;
            return serial_fail(errno);
        }
        if (n == 0) return true;  // no writer on the other side yet: nothing came
        for (ssize_t i = 0; i < n; ++i) {
            if (bytes[i] == DC3 && s.xoff_since < 0) {
                s.xoff_since = clock_now_ms();
                serial_report(true);
            } else if (bytes[i] == DC1 && s.xoff_since >= 0) {
                s.xoff_since = -1;
                serial_report(true);
            }
        }
    }
}

// One wait on the line, the keyboard and the signals. False when Esc stopped the
// transfer or the line failed.
bool serial_wait(short events, int timeout_ms) {
    SerialState& s = serial_state;
    if (s.reading && s.own_flow) events |= POLLIN;
    DeviceReady ready = device_wait(s.fd, events, timeout_ms);
    if (ready.esc) {
        s.stopped = true;
        return false;
    }
    if ((ready.revents & POLLIN) && s.own_flow && !serial_take_flow_bytes()) return false;
    if ((ready.revents & (POLLHUP | POLLERR)) && !(ready.revents & (POLLIN | POLLOUT))) return serial_fail(EIO);
    serial_report(false);
    return true;
}

bool serial_set_line(SerialState& s) {
    struct termios tio;
    if (tcgetattr(s.fd, &tio) != 0) return serial_fail(errno);
    // Output post-processing off, so no byte is changed on the way.
    tio.c_oflag &= ~tcflag_t(OPOST);
    if (s.reading) {
        // Bytes from the machine as they come: no line editing, echo or translation.
        tio.c_lflag &= ~tcflag_t(ICANON | ECHO | ECHOE | ECHOK | ECHONL | ISIG | IEXTEN);
        tio.c_iflag &= ~tcflag_t(ICRNL | INLCR | IGNCR);
        tio.c_cc[VMIN] = 1;
        tio.c_cc[VTIME] = 0;
        tio.c_cflag |= CREAD;
    }
    if (s.settings.flow == SerialFlow::xonxoff) tio.c_iflag &= ~tcflag_t(IXON);
    if (s.settings.flow == SerialFlow::rtscts) tio.c_cflag |= CRTSCTS;
    if (tcsetattr(s.fd, TCSANOW, &tio) != 0) return serial_fail(errno);
    return true;
}

bool serial_open(bool receive) {
    SerialState& s = serial_state;
    if (!s.configured) s.settings = serial_settings_from_env();
    s.path = s.settings.path;
    if (s.settings.flow == SerialFlow::invalid) return serial_fail(EINVAL);
    // A reader that went away gives a write error (the start routine's signal setup
    // ignores SIGPIPE); an interrupt gives the line's settings back.
    lifecycle_push_once({serial_abandon, nullptr, nullptr});
    bool reading = receive || s.settings.flow == SerialFlow::xonxoff;
    // Non-blocking for good: every wait is a poll that also sees Esc and the signals.
    // The open doesn't wait either (a FIFO without a reader fails with ENXIO, a modem
    // line doesn't wait for carrier).
    int fd = io_open(s.path.c_str(), (reading ? O_RDWR : O_WRONLY) | O_NOCTTY, 0, IoAfterOpen::non_blocking);
    if (fd < 0 && reading && !receive && (errno == EACCES || errno == EISDIR || errno == EROFS)) {
        fd = io_open(s.path.c_str(), O_WRONLY | O_NOCTTY, 0, IoAfterOpen::non_blocking);
        reading = false;
    }
    if (fd < 0) return serial_fail(errno);
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && !receive && ftruncate(fd, 0) != 0) {
        io_close_failed(fd, errno);
        return serial_fail(errno);
    }
    s.fd = fd;
    s.tty = isatty(fd);
    s.reading = reading && (s.tty || receive);
    s.own_flow = s.tty && s.settings.flow == SerialFlow::xonxoff;
    if (s.tty && tcgetattr(fd, &s.old_tio) == 0) {
        s.saved = true;
        if (!s.settings.stty.empty() && !serial_run_stty(fd, s.settings.stty, s.stty_message)) return serial_fail(EINVAL);
        if (!serial_set_line(s)) return false;
        // stty may have cleared the shared O_NONBLOCK flag; every wait here is a poll.
        int fl = fcntl(fd, F_GETFL);
        if (fl < 0 || fcntl(fd, F_SETFL, fl | O_NONBLOCK) < 0) return serial_fail(errno);
    } else if (!s.settings.stty.empty()) {
        // stty says what it thinks of a file or pipe standing for the line.
        if (!serial_run_stty(fd, s.settings.stty, s.stty_message)) return serial_fail(EINVAL);
    }
    return true;
}

}  // namespace

SerialSettings serial_settings_from_env() {
    SerialSettings settings;
    const char* aux = std::getenv("VELTRA_AUX");
    if (aux && *aux) settings.path = aux;
    if (const char* stty = std::getenv("VELTRA_STTY")) settings.stty = stty;
    const char* flow = std::getenv("VELTRA_FLOW");
    if (!flow || !*flow) settings.flow = SerialFlow::line;
    else if (std::strcmp(flow, "xonxoff") == 0) settings.flow = SerialFlow::xonxoff;
    else if (std::strcmp(flow, "rtscts") == 0) settings.flow = SerialFlow::rtscts;
    else settings.flow = SerialFlow::invalid;
    return settings;
}

void serial_configure(const SerialSettings& settings, SerialObserver* observer, SerialQueueProbe queue_probe) {
    serial_state.settings = settings;
    serial_state.configured = true;
    serial_state.observer = observer;
    serial_state.probe = queue_probe;
}

bool serial_is_open() { return serial_state.fd >= 0; }

bool serial_write(const char* bytes, size_t n) {
    SerialState& s = serial_state;
    if (s.error || s.stopped) return false;
    if (n == 0) return true;
    if (s.fd < 0 && !serial_open(false)) return false;
    while (n > 0) {
        if (s.own_flow) {
            // A look at the line and the keyboard before every few bytes.
            if (!serial_wait(0, 0)) return false;
            if (s.xoff_since >= 0) {
                if (!serial_wait(POLLIN, DEVICE_WAIT_MAX_MS)) return false;
                continue;
            }
            long queued = serial_queued(s.fd);
            if (queued > OWN_FLOW_QUEUE) {
                if (!serial_wait(POLLIN, 1)) return false;
                continue;
            }
        }
        size_t chunk = s.own_flow && n > OWN_FLOW_CHUNK ? OWN_FLOW_CHUNK : n;
        ssize_t k = ::write(s.fd, bytes, chunk);
        if (k < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                if (!serial_wait(POLLOUT, DEVICE_WAIT_MAX_MS)) return false;
                continue;
            }
            return serial_fail(errno);
        }
        if (k == 0) return serial_fail(EIO);
        bytes += k;
        n -= size_t(k);
        s.written += uint64_t(k);
        if (!s.own_flow && signals_pending()) signals_dispatch();
        serial_report(false);
    }
    // Between writes a look for Esc, so a fast line can be stopped too.
    if (!s.own_flow && !serial_wait(0, 0)) return false;
    return true;
}

bool serial_finish() {
    SerialState& s = serial_state;
    if (s.error || s.stopped) return false;
    if (s.fd < 0 || !s.tty) return true;
    for (;;) {
        long queued = serial_queued(s.fd);
        if (queued <= 0) break;
        if (s.observer) {
            SerialStatus st;
            st.written = s.written;
            st.queued = queued;
            st.xoff_since_ms = s.xoff_since;
            s.observer->status(st);
        }
        if (!serial_wait(0, DEVICE_WAIT_MAX_MS)) return false;
    }
    s.out = s.written;
    s.settled = true;
    return true;
}

bool serial_open_for_receive() {
    SerialState& s = serial_state;
    if (s.error) return false;
    if (s.fd >= 0) return true;
    return serial_open(true);
}

SerialRead serial_read(char* buffer, size_t size, int timeout_ms, size_t* got) {
    SerialState& s = serial_state;
    *got = 0;
    if (s.fd < 0 || s.error) return SerialRead::failed;
    int64_t deadline = timeout_ms < 0 ? -1 : clock_now_ms() + timeout_ms;
    for (;;) {
        ssize_t n = ::read(s.fd, buffer, size);
        if (n > 0) {
            *got = size_t(n);
            return SerialRead::data;
        }
        if (n == 0) {
            // A file has ended, a FIFO's writer has gone, a line has hung up (a
            // non-blocking read of a quiet line fails with EAGAIN instead).
            return SerialRead::ended;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            // A terminal whose other side closed reads EIO: the line has gone.
            if (errno == EIO) return SerialRead::ended;
            serial_fail(errno);
            return SerialRead::failed;
        }
        int wait_ms = DEVICE_WAIT_MAX_MS;
        if (deadline >= 0) {
            int64_t left = deadline - clock_now_ms();
            if (left <= 0) return SerialRead::quiet;
            if (left < wait_ms) wait_ms = int(left);
        }
        DeviceReady ready = device_wait(s.fd, POLLIN, wait_ms);
        if (ready.esc) {
            s.stopped = true;
            return SerialRead::stopped;
        }
        if (ready.revents & (POLLHUP | POLLERR) && !(ready.revents & POLLIN)) return SerialRead::ended;
    }
}

const char* serial_path() {
    if (serial_state.fd < 0 && !serial_state.error)
        serial_state.path = serial_state.configured ? serial_state.settings.path : serial_settings_from_env().path;
    return serial_state.path.c_str();
}

int serial_error() { return serial_state.error; }

const std::string& serial_stty_message() { return serial_state.stty_message; }

bool serial_stopped() { return serial_state.stopped; }

uint64_t serial_bytes_out() {
    SerialState& s = serial_state;
    if (s.settled || s.fd < 0) return s.out;
    return serial_count_out();
}

void serial_close() {
    SerialState& s = serial_state;
    if (s.fd >= 0) {
        // The bytes written so far were processed when they were queued, so the old
        // settings change none of them; a stopped or failed transfer's queue is dropped.
        if (s.error || s.stopped) serial_drop_queue();
        if (s.saved) tcsetattr(s.fd, TCSANOW, &s.old_tio);
        ::close(s.fd);
    }
    s.fd = -1;
    s.configured = false;
    s.observer = nullptr;
    s.tty = s.reading = s.own_flow = false;
    s.saved = false;
    s.error = 0;
    s.stopped = false;
    s.stty_message.clear();
    s.written = s.out = 0;
    s.settled = false;
    s.xoff_since = -1;
    s.last_status = -1;
}
