/*
 * Runs one connection through gensio's callbacks on a single thread. The callbacks set flags, fill
 * the input buffer and wake the waiter; wait(), wait_for() and close() run gensio's loop. An open
 * connects, then applies the RFC 2217 settings one at a time, each awaiting its answer. After that
 * the caller alternates wait() with read() and write(). A full input buffer turns reading off
 * until read() makes room, and a short write clears writable_ until gensio reports room again.
 */
#include "pc/devices/net_line.h"

#include <cstdlib>
#include <cstring>
#include <gensio/gensio.h>
#include <gensio/gensio_os_funcs.h>
#include <gensio/sergensio.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "pc/devices/device_wait.h"
#include "pc/dos/clock.h"

namespace {

// How long the connection and each RFC 2217 setting may take before the open fails.
constexpr int CONNECT_LIMIT_MS = 15000;
constexpr int SETTING_LIMIT_MS = 5000;

// On entry buflen holds the bytes offered, on return the bytes consumed; gensio keeps the
// difference and offers it again.
int on_event(struct gensio* io, void* user, int ev, int err, unsigned char* buf, gensiods* buflen,
             const char* const* /*auxdata*/) {
    (void)io;
    size_t len = buflen ? size_t(*buflen) : 0;
    int r = static_cast<NetLine*>(user)->event(ev, err, buf, &len);
    if (buflen) *buflen = len;
    return r;
}

void on_open(struct gensio* /*io*/, int err, void* data) { static_cast<NetLine*>(data)->opened(err); }

void on_setting(struct sergensio* /*sio*/, int err, unsigned int value, void* data) {
    static_cast<NetLine*>(data)->setting_done(err, value);
}

void on_close(struct gensio* /*io*/, void* data) { static_cast<NetLine*>(data)->closed_done(); }

// Keep gives 0, which apply() takes as a setting not asked for.
unsigned sergensio_parity_of(NetParity parity) {
    switch (parity) {
    case NetParity::None: return SERGENSIO_PARITY_NONE;
    case NetParity::Odd: return SERGENSIO_PARITY_ODD;
    case NetParity::Even: return SERGENSIO_PARITY_EVEN;
    case NetParity::Mark: return SERGENSIO_PARITY_MARK;
    case NetParity::Space: return SERGENSIO_PARITY_SPACE;
    case NetParity::Keep: break;
    }
    return 0;
}

unsigned sergensio_flow_of(NetFlow flow) {
    switch (flow) {
    case NetFlow::None: return SERGENSIO_FLOWCONTROL_NONE;
    case NetFlow::XonXoff: return SERGENSIO_FLOWCONTROL_XON_XOFF;
    case NetFlow::RtsCts: return SERGENSIO_FLOWCONTROL_RTS_CTS;
    case NetFlow::Keep: break;
    }
    return 0;
}

}  // namespace

NetLine::~NetLine() { close(); }

// The first reason stays: a later, more general failure doesn't overwrite it. With gensio_err 0
// the text stands alone.
void NetLine::fail(int gensio_err, const char* what) {
    if (!error_.empty()) return;
    error_ = what;
    if (gensio_err) {
        error_ += ": ";
        error_ += gensio_err_to_str(gensio_err);
    }
}

int NetLine::event(int ev, int err, unsigned char* buf, size_t* buflen) {
    if (ev == GENSIO_EVENT_READ) {
        if (err) {
            // A plain end of the stream comes here too, as GE_REMCLOSE, and adds no error text.
            // Both callbacks go off, as nothing more will be moved.
            closed_ = true;
            if (err != GE_REMCLOSE) fail(err, "the connection failed");
            gensio_set_read_callback_enable(io_, false);
            gensio_set_write_callback_enable(io_, false);
            gensio_os_funcs_wake(os_, waiter_);
            return 0;
        }
        // With 4000 bytes held and 500 offered, 96 are taken and 404 stay with gensio.
        size_t take = *buflen < sizeof in_ - in_len_ ? *buflen : sizeof in_ - in_len_;
        std::memcpy(in_ + in_len_, buf, take);
        in_len_ += take;
        *buflen = take;
        // Full: the rest waits in gensio (and the socket) until read() makes room.
        if (in_len_ == sizeof in_) gensio_set_read_callback_enable(io_, false);
        gensio_os_funcs_wake(os_, waiter_);
        return 0;
    }
    if (ev == GENSIO_EVENT_WRITE_READY) {
        writable_ = true;
        // Left on, this event would fire again and again while the connection takes bytes; wait()
        // turns it on after a short write.
        gensio_set_write_callback_enable(io_, false);
        gensio_os_funcs_wake(os_, waiter_);
        return 0;
    }
    return GE_NOTSUP;
}

void NetLine::opened(int err) {
    // Set on failure too, so that wait_for() ends; connect() tells the two apart by closed_.
    open_done_ = true;
    if (err) {
        closed_ = true;
        fail(err, "cannot connect");
    }
    gensio_os_funcs_wake(os_, waiter_);
}

void NetLine::setting_done(int err, unsigned value) {
    setting_done_ = true;
    setting_err_ = err;
    setting_value_ = value;
    gensio_os_funcs_wake(os_, waiter_);
}

void NetLine::closed_done() {
    close_done_ = true;
    gensio_os_funcs_wake(os_, waiter_);
}

NetReady NetLine::wait(int timeout_ms, StopKey stop_key) {
    NetReady ready;
    // A negative timeout means the longest slice, not an endless wait, so a caller that wants to
    // wait longer has to loop.
    if (timeout_ms < 0 || timeout_ms > DEVICE_WAIT_MAX_MS) timeout_ms = DEVICE_WAIT_MAX_MS;
    if (io_ && !closed_) {
        // A write that found gensio full counts as queued until gensio takes bytes again.
        if (!writable_) gensio_set_write_callback_enable(io_, true);
        if (in_len_ == 0) {
            // gensio's loop runs only inside a wait: a signal interrupts it, and the
            // keyboard is looked at right after it.
            gensio_time t = {timeout_ms / 1000, (timeout_ms % 1000) * 1000000};
            gensio_os_funcs_wait_intr(os_, waiter_, 1, &t);
        }
    }
    // With a live connection this is a mere look, as the timeout went to gensio's wait; without
    // one the timeout is spent here.
    DeviceReady keys = device_wait(signals_, -1, 0, io_ && !closed_ ? 0 : timeout_ms, stop_key);
    ready.stop_key = keys.stop_key;
    ready.readable = in_len_ > 0;
    ready.writable = writable_;
    ready.closed = closed_;
    return ready;
}

// A device server whose port is busy closes at once, after a line that says why.
void NetLine::refused_by_server() {
    std::string said;
    // Keeps at most 60 printable characters of the first line that has some; line ends before it
    // are skipped.
    for (size_t i = 0; i < in_len_ && said.size() < 60; ++i) {
        char c = in_[i];
        if (c == '\r' || c == '\n') {
            if (said.empty()) continue;
            break;
        }
        if (c >= ' ' && c < 0x7f) said += c;
    }
    std::string what = "the device server closed the connection";
    if (!said.empty()) what += " (" + said + ")";
    fail(0, what.c_str());
}

// Runs gensio's loop until flag is set, the limit passes or the user stops.
bool NetLine::wait_for(bool& flag, int limit_ms, NetLine::NetOpen& how) {
    int64_t deadline = clock_.now_ms() + limit_ms;
    while (!flag) {
        // Closed with no answer: bytes that came before the close may hold the server's reason.
        if (closed_) {
            refused_by_server();
            how = NetOpen::Failed;
            return false;
        }
        gensio_time t = {0, DEVICE_WAIT_MAX_MS * 1000000};
        gensio_os_funcs_wait_intr(os_, waiter_, 1, &t);
        // An answer that came in this slice counts before a stop key or the deadline.
        if (flag) break;
        if (device_wait(signals_, -1, 0, 0, stop_key_).stop_key) {
            how = NetOpen::Stopped;
            return false;
        }
        if (clock_.now_ms() >= deadline) {
            fail(GE_TIMEDOUT, "no answer");
            how = NetOpen::Failed;
            return false;
        }
    }
    return true;
}

bool NetLine::apply(Setting setting, unsigned value, const char* name, NetOpen& how) {
    // 0 leaves the server's setting as it is, and no request is sent.
    if (value == 0) return true;
    sergensio* sio = gensio_to_sergensio(io_);
    if (!sio) {
        fail(0, "the connection has no COM port option");
        how = NetOpen::Failed;
        return false;
    }
    // Cleared before the request, or the answer to the setting before it would end this wait at
    // once.
    setting_done_ = false;
    int err = 0;
    switch (setting) {
    case Setting::Baud: err = sergensio_baud(sio, value, on_setting, this); break;
    case Setting::DataSize: err = sergensio_datasize(sio, value, on_setting, this); break;
    case Setting::Parity: err = sergensio_parity(sio, value, on_setting, this); break;
    case Setting::StopBits: err = sergensio_stopbits(sio, value, on_setting, this); break;
    case Setting::Flow: err = sergensio_flowcontrol(sio, value, on_setting, this); break;
    }
    if (!err && !wait_for(setting_done_, SETTING_LIMIT_MS, how)) return false;
    if (!err) err = setting_err_;
    // The answer must match what was asked: 115200 asked and 9600 answered fails with "(it has
    // 9600)". With an error, gensio's text stands in place of the value.
    if (err || setting_value_ != value) {
        std::string what = std::string("the device server did not set the ") + name;
        if (!err) what += " (it has " + std::to_string(setting_value_) + ")";
        fail(err, what.c_str());
        how = NetOpen::Failed;
        return false;
    }
    return true;
}

Result<void> NetLine::open(const NetAddress& address, const NetLineParams& params, StopKey stop_key) {
    switch (connect(address, params, stop_key)) {
    case NetOpen::Ok: return {};
    case NetOpen::Stopped: return Errno(ECANCELED);
    default: return Errno(ECONNREFUSED);
    }
}

NetLine::NetOpen NetLine::connect(const NetAddress& address, const NetLineParams& params, StopKey stop_key) {
    // Frees an earlier connection, so one object can be opened again. It comes first because it
    // needs the old os_ and waiter_, which are replaced below.
    close();
    stop_key_ = stop_key;
    error_.clear();
    closed_ = writable_ = open_done_ = false;
    in_len_ = 0;
    baud_ = params.baud;
    // One thread, no wake-up signal: gensio's loop runs only inside our waits.
    int err = gensio_default_os_hnd(0, &os_);
    if (!err) {
        waiter_ = gensio_os_funcs_alloc_waiter(os_);
        if (!waiter_) err = GE_NOMEM;
    }
    if (!err) err = str_to_gensio(net_address_gensio(address).c_str(), os_, on_event, this, &io_);
    if (!err) err = gensio_open(io_, on_open, this);
    if (err) {
        fail(err, "cannot connect");
        if (io_) {
            // Freed here because its open never started: close() would first try to close it.
            gensio_free(io_);
            io_ = nullptr;
        }
        close();
        return NetOpen::Failed;
    }
    NetOpen how = NetOpen::Ok;
    // A failed connect sets both open_done_ and closed_, so true from wait_for() isn't enough.
    // close() leaves error_ for the caller.
    if (!wait_for(open_done_, CONNECT_LIMIT_MS, how) || closed_) {
        close();
        return how == NetOpen::Stopped ? how : NetOpen::Failed;
    }
    // The server's answers to the settings come in the stream too.
    gensio_set_read_callback_enable(io_, true);
    if (address.kind == NetKind::Rfc2217) {
        bool set = apply(Setting::Baud, params.baud, "speed", how) &&
                   apply(Setting::DataSize, params.data_bits, "data bits", how) &&
                   apply(Setting::Parity, sergensio_parity_of(params.parity), "parity", how) &&
                   apply(Setting::StopBits, params.stop_bits, "stop bits", how) &&
                   apply(Setting::Flow, sergensio_flow_of(params.flow), "flow control", how);
        if (set && !baud_) {
            // The speed the line keeps, for the time the server needs for its last bytes.
            setting_done_ = false;
            sergensio* sio = gensio_to_sergensio(io_);
            // A speed of 0 asks for the present value and changes nothing.
            if (sio && sergensio_baud(sio, 0, on_setting, this) == 0 && wait_for(setting_done_, SETTING_LIMIT_MS, how) &&
                !setting_err_)
                baud_ = setting_value_;
            if (how == NetOpen::Stopped) {
                close();
                return how;
            }
            // A server that doesn't tell its speed is no reason to fail: how and error_ are reset
            // and baud_ stays 0. After a close the reason is kept for the check below.
            how = NetOpen::Ok;
            if (!closed_) error_.clear();
        }
        if (!set) {
            close();
            return how;
        }
    }
    if (closed_) {
        refused_by_server();
        close();
        return NetOpen::Failed;
    }
    fd_ = socket_fd();
    writable_ = true;
    return NetOpen::Ok;
}

// gensio keeps its socket to itself: it is found among ours by its local port, for
// the size of its send queue.
int NetLine::socket_fd() {
    char port[16] = "0";
    gensiods len = sizeof port;
    if (gensio_control(io_, GENSIO_CONTROL_DEPTH_FIRST, GENSIO_CONTROL_GET, GENSIO_CONTROL_LPORT, port, &len) != 0)
        return -1;
    long want = std::strtol(port, nullptr, 10);
    int last = int(sysconf(_SC_OPEN_MAX));
    // An unknown or large limit is cut to 4096 to keep the scan short; a socket with a higher
    // number isn't found, and queued() then gives -1.
    if (last < 0 || last > 4096) last = 4096;
    for (int fd = 3; fd < last; ++fd) {
        sockaddr_storage local{}, peer{};
        socklen_t llen = sizeof local, plen = sizeof peer;
        // Files and pipes fail here; sockets without a peer, such as listening ones, fail at the
        // next check.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &llen) != 0) continue;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &plen) != 0) continue;
        long got = local.ss_family == AF_INET    ? ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port)
                   : local.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&local)->sin6_port)
                                                 : -1;
        if (got == want) return fd;
    }
    return -1;
}

Result<size_t> NetLine::write(const char* bytes, size_t n) {
    if (!io_ || closed_) return Errno(EPIPE);
    gensiods count = 0;
    int err = gensio_write(io_, &count, bytes, n, nullptr);
    if (err) {
        closed_ = true;
        if (err != GE_REMCLOSE) fail(err, "the connection failed");
        return Errno(EPIPE);
    }
    // A short count is no error: if 600 of 1000 bytes are taken, the caller offers the other 400
    // again. Clearing writable_ makes the next wait() ask for the write event.
    if (count < n) writable_ = false;
    return size_t(count);
}

size_t NetLine::read(char* buffer, size_t size) {
    size_t n = in_len_ < size ? in_len_ : size;
    if (n == 0) return 0;
    std::memcpy(buffer, in_, n);
    // The rest moves to the front, since event() appends at in_len_: 1000 read of 4096 leaves
    // 3096.
    std::memmove(in_, in_ + n, in_len_ - n);
    // Noted before the length changes. event() turned reading off when the buffer filled, so
    // without this no more input would come.
    bool was_full = in_len_ == sizeof in_;
    in_len_ -= n;
    if (was_full && io_ && !closed_) gensio_set_read_callback_enable(io_, true);
    return n;
}

long NetLine::queued() {
    if (fd_ < 0) return -1;
    int n = 0;
    if (ioctl(fd_, SIOCOUTQ, &n) != 0) return -1;
    // While writable_ is false the result can't be 0: an empty socket queue still gives 1.
    return n + (writable_ ? 0 : 1);
}

// The gensio goes first, as its callbacks use the waiter, and os_ last, as the others were made
// with it. error_, closed_ and unread input stay for the caller. A second call finds null pointers
// and frees nothing.
void NetLine::close() {
    if (io_) {
        close_done_ = false;
        if (gensio_close(io_, on_close, this) == 0) {
            // A close that waits on a peer that never answers is cut short.
            int64_t deadline = clock_.now_ms() + 1000;
            while (!close_done_ && clock_.now_ms() < deadline) {
                gensio_time t = {0, 20 * 1000000};
                gensio_os_funcs_wait(os_, waiter_, 1, &t);
            }
        }
        gensio_free(io_);
        io_ = nullptr;
    }
    if (waiter_) {
        gensio_os_funcs_free_waiter(os_, waiter_);
        waiter_ = nullptr;
    }
    if (os_) {
        gensio_os_funcs_free(os_);
        os_ = nullptr;
    }
    fd_ = -1;
}
