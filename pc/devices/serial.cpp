#include "pc/devices/serial.h"

#include <algorithm>
#include <cerrno>

#include "pc/devices/device_wait.h"
#include "pc/dos/clock.h"
#include "pc/process/lifecycle.h"
#include "pc/process/signals.h"

namespace {

constexpr char DC1 = 0x11, DC3 = 0x13;
// With the program's own XON/XOFF: at most this many bytes between two looks at the
// line, and the driver's queue kept as short, so that after the machine's DC3 only a
// few dozen bytes (queue, one write and the UART's FIFO) still reach it.
constexpr size_t OWN_FLOW_CHUNK = 16;
constexpr long OWN_FLOW_QUEUE = 16;
constexpr int64_t STATUS_EVERY_MS = 100;

}  // namespace

Result<void> SerialPort::fail(int err) {
    error_ = err ? err : EIO;
    return Errno(error_);
}

// The other side went away: the transfer ends with what went out.
Result<void> SerialPort::hang_up() {
    closed_ = true;
    return fail(EIO);
}

// Bytes handed to the device less those the driver still holds (which never left).
uint64_t SerialPort::count_out() {
    long queued = line_ ? line_->queued() : 0;
    uint64_t q = queued > 0 ? uint64_t(queued) : 0;
    return q < written_ ? written_ - q : 0;
}

// Before the driver's queue is dropped: what went out is counted first.
void SerialPort::drop_queue() {
    if (!settled_) out_ = count_out();
    settled_ = true;
    if (line_) line_->drop_queue();
}

// Gives the line its settings back at once: nothing still queued is waited for.
void SerialPort::abandon() {
    if (!line_) return;
    if (!settled_) out_ = count_out();
    settled_ = true;
    line_->abandon();
}

void SerialPort::report(bool force, int64_t queued) {
    if (!observer_) return;
    int64_t now = clock_.now_ms();
    if (!force && last_status_ >= 0 && now - last_status_ < STATUS_EVERY_MS) return;
    last_status_ = now;
    SerialStatus st;
    st.written = written_;
    st.out = queued < 0 ? count_out() : written_ - std::min(uint64_t(queued), written_);
    st.xoff_since_ms = xoff_since_;
    st.queued = queued;
    st.pushed_back = pushed_back_;
    observer_->status(st);
}

// What the machine sent while we send: DC3 stops, DC1 goes on, the rest is dropped.
// Fails when the line went away.
Result<void> SerialPort::take_flow_bytes() {
    char bytes[64];
    for (;;) {
        Result<LineMoved> got = line_->read(bytes, sizeof bytes);
        if (!got) return fail(got.error());
        if (got->closed) return hang_up();
        if (got->bytes == 0) return {};
        for (size_t i = 0; i < got->bytes; ++i) {
            if (bytes[i] == DC3 && xoff_since_ < 0) {
                xoff_since_ = clock_.now_ms();
                report(true);
            } else if (bytes[i] == DC1 && xoff_since_ >= 0) {
                xoff_since_ = -1;
                report(true);
            }
        }
    }
}

// One wait on the line, the keyboard and the signals. Fails when the stop key ended
// the transfer, or the line hung up or failed.
Result<void> SerialPort::wait(bool for_write, int timeout_ms) {
    LineReady ready = line_->wait(for_write, own_flow_, timeout_ms, StopKey{&keys_, settings_.stop_key});
    if (ready.stop_key) {
        stopped_ = true;
        return Errno(ECANCELED);
    }
    if (ready.readable && own_flow_)
        if (Result<void> taken = take_flow_bytes(); !taken) return taken;
    // A hang-up with nothing left to read: the other side has gone.
    if (ready.hung_up && !ready.readable) return hang_up();
    report(false);
    return {};
}

Result<void> SerialPort::open(bool receive) {
    path_ = settings_.path;
    if (settings_.flow == SerialFlow::Invalid) return fail(EINVAL);
    // A reader that went away gives a write error (the start routine's signal setup
    // ignores SIGPIPE); an interrupt gives the line's settings back.
    undo_.push_once(this, {[this] { abandon(); }});
    line_ = given_ ? std::move(given_) : line_for_device(path_, clock_, signals_);
    LineOpen how;
    how.stty = settings_.stty;
    how.flow = settings_.flow;
    how.receive = receive;
    how.stop_key = StopKey{&keys_, settings_.stop_key};
    if (Result<void> opened = line_->open(path_, how, stty_message_); !opened) {
        // The stop key during a wait of the open (a connection being made).
        if (opened.error() == ECANCELED) stopped_ = true;
        // Still held, so that the settings found come back at the close.
        return fail(opened.error());
    }
    opened_ = true;
    own_flow_ = line_->reads() && settings_.flow == SerialFlow::XonXoff && !receive;
    return {};
}

void SerialPort::configure(const SerialSettings& settings, SerialObserver* observer, std::unique_ptr<LineIo> line) {
    settings_ = settings;
    observer_ = observer;
    given_ = std::move(line);
}

// A transfer that failed or was stopped before: how it ended.
Result<void> SerialPort::ended() const { return Errno(stopped_ ? ECANCELED : error_); }

Result<void> SerialPort::write(const char* bytes, size_t n) {
    if (error_ || stopped_) return ended();
    if (n == 0) return {};
    if (!line_)
        if (Result<void> opened = open(false); !opened) return opened;
    while (n > 0) {
        if (own_flow_) {
            // A look at the line and the keyboard before every few bytes.
            if (Result<void> looked = wait(false, 0); !looked) return looked;
            if (xoff_since_ >= 0) {
                if (Result<void> waited = wait(false, DEVICE_WAIT_MAX_MS); !waited) return waited;
                continue;
            }
            if (line_->queued() > OWN_FLOW_QUEUE) {
                pushed_back_ = true;
                if (Result<void> waited = wait(false, 1); !waited) return waited;
                continue;
            }
        }
        size_t chunk = own_flow_ && n > OWN_FLOW_CHUNK ? OWN_FLOW_CHUNK : n;
        Result<LineMoved> taken = line_->write(bytes, chunk);
        if (!taken) return fail(taken.error());
        if (taken->closed) return hang_up();
        size_t k = taken->bytes;
        if (k == 0) {
            if (own_flow_ && line_->held()) {
                // The machine had said DC3 before we came.
                xoff_since_ = clock_.now_ms();
                report(true);
                continue;
            }
            pushed_back_ = true;
            if (Result<void> waited = wait(true, DEVICE_WAIT_MAX_MS); !waited) return waited;
            continue;
        }
        bytes += k;
        n -= k;
        written_ += uint64_t(k);
        if (!own_flow_ && signals_.pending()) signals_.dispatch();
        report(false);
    }
    // Between writes a look for the stop key and a hang-up, so a fast line can be
    // stopped too.
    if (!own_flow_) return wait(false, 0);
    return {};
}

Result<void> SerialPort::finish() {
    if (error_ || stopped_) return ended();
    if (!line_) return {};
    for (;;) {
        long queued = line_->queued();
        if (queued <= 0) break;
        report(true, queued);
        if (Result<void> waited = wait(false, DEVICE_WAIT_MAX_MS); !waited) return waited;
    }
    out_ = written_;
    settled_ = true;
    return {};
}

Result<void> SerialPort::open_for_receive() {
    if (error_) return Errno(error_);
    if (line_) return {};
    return open(true);
}

Result<SerialPort::Read> SerialPort::read(char* buffer, size_t size, int timeout_ms, size_t* got) {
    *got = 0;
    if (!line_ || error_) return Errno(error_ ? error_ : EBADF);
    int64_t deadline = timeout_ms < 0 ? -1 : clock_.now_ms() + timeout_ms;
    for (;;) {
        Result<LineMoved> read = line_->read(buffer, size);
        if (!read) return Errno(fail(read.error()).error());
        if (read->bytes > 0) {
            *got = read->bytes;
            return Read::Data;
        }
        if (read->closed) {
            // A file has ended, a FIFO's writer has gone, a line has hung up.
            closed_ = true;
            return Read::Ended;
        }
        int wait_ms = DEVICE_WAIT_MAX_MS;
        if (deadline >= 0) {
            int64_t left = deadline - clock_.now_ms();
            if (left <= 0) return Read::Quiet;
            if (left < wait_ms) wait_ms = int(left);
        }
        LineReady ready = line_->wait(false, true, wait_ms, StopKey{&keys_, settings_.stop_key});
        if (ready.stop_key) {
            stopped_ = true;
            return Read::Stopped;
        }
        if (ready.hung_up && !ready.readable) {
            closed_ = true;
            return Read::Ended;
        }
    }
}

const char* SerialPort::path() {
    if (!line_ && !error_) path_ = settings_.path;
    return path_.c_str();
}

uint64_t SerialPort::bytes_out() {
    if (settled_ || !line_) return out_;
    return count_out();
}

void SerialPort::close() {
    if (line_) {
        // A stopped or failed transfer's queue is dropped, not waited for.
        if (error_ || stopped_) drop_queue();
        line_->close();
        line_.reset();
    }
    given_.reset();
    settings_ = SerialSettings();
    observer_ = nullptr;
    opened_ = own_flow_ = false;
    error_ = 0;
    stopped_ = closed_ = false;
    stty_message_.clear();
    written_ = out_ = 0;
    settled_ = false;
    xoff_since_ = -1;
    last_status_ = -1;
    pushed_back_ = false;
}
