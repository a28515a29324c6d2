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

struct SerialState {
    UndoStack* undo = nullptr;  // where the line's giving back goes
    SerialSettings settings;
    SerialObserver* observer = nullptr;
    std::unique_ptr<LineIo> given;  // the line a caller chose for the next open
    std::unique_ptr<LineIo> line;   // open
    bool opened = false;    // the open succeeded: a failure since was a write
    bool own_flow = false;  // DC3/DC1 handled here
    int error = 0;          // first failure; later writes fail at once
    bool stopped = false;   // the stop key
    bool closed = false;    // the other side hung up
    std::string path;
    std::string stty_message;
    uint64_t written = 0;
    uint64_t out = 0;       // bytes that went out, once settled
    bool settled = false;   // out is final (drained, or the queue dropped)
    int64_t xoff_since = -1;
    int64_t last_status = -1;
    bool pushed_back = false;
};

SerialState serial_state;

bool serial_fail(int err) {
    serial_state.error = err ? err : EIO;
    return false;
}

// The other side went away: the transfer ends with what went out.
bool serial_hang_up() {
    serial_state.closed = true;
    return serial_fail(EIO);
}

// Bytes handed to the device less those the driver still holds (which never left).
uint64_t serial_count_out() {
    SerialState& s = serial_state;
    long queued = s.line ? s.line->queued() : 0;
    uint64_t q = queued > 0 ? uint64_t(queued) : 0;
    return q < s.written ? s.written - q : 0;
}

// Before the driver's queue is dropped: what went out is counted first.
void serial_drop_queue() {
    SerialState& s = serial_state;
    if (!s.settled) s.out = serial_count_out();
    s.settled = true;
    if (s.line) s.line->drop_queue();
}

// Gives the line its settings back at once: nothing still queued is waited for.
void serial_abandon() {
    SerialState& s = serial_state;
    if (!s.line) return;
    if (!s.settled) s.out = serial_count_out();
    s.settled = true;
    s.line->abandon();
}

void serial_report(bool force, int64_t queued = -1) {
    SerialState& s = serial_state;
    if (!s.observer) return;
    int64_t now = clock_now_ms();
    if (!force && s.last_status >= 0 && now - s.last_status < STATUS_EVERY_MS) return;
    s.last_status = now;
    SerialStatus st;
    st.written = s.written;
    st.out = queued < 0 ? serial_count_out() : s.written - std::min(uint64_t(queued), s.written);
    st.xoff_since_ms = s.xoff_since;
    st.queued = queued;
    st.pushed_back = s.pushed_back;
    s.observer->status(st);
}

// What the machine sent while we send: DC3 stops, DC1 goes on, the rest is dropped.
// False when the line went away.
bool serial_take_flow_bytes() {
    SerialState& s = serial_state;
    char bytes[64];
    for (;;) {
        Result<LineMoved> got = s.line->read(bytes, sizeof bytes);
        if (!got) return serial_fail(got.error());
        if (got->closed) return serial_hang_up();
        if (got->bytes == 0) return true;
        for (size_t i = 0; i < got->bytes; ++i) {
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

// One wait on the line, the keyboard and the signals. False when the stop key ended
// the transfer, or the line hung up or failed.
bool serial_wait(bool for_write, int timeout_ms) {
    SerialState& s = serial_state;
    LineReady ready = s.line->wait(for_write, s.own_flow, timeout_ms, s.settings.stop_key);
    if (ready.stop_key) {
        s.stopped = true;
        return false;
    }
    if (ready.readable && s.own_flow && !serial_take_flow_bytes()) return false;
    // A hang-up with nothing left to read: the other side has gone.
    if (ready.hung_up && !ready.readable) return serial_hang_up();
    serial_report(false);
    return true;
}

bool serial_open(bool receive) {
    SerialState& s = serial_state;
    s.path = s.settings.path;
    if (s.settings.flow == SerialFlow::Invalid) return serial_fail(EINVAL);
    // A reader that went away gives a write error (the start routine's signal setup
    // ignores SIGPIPE); an interrupt gives the line's settings back.
    if (s.undo) s.undo->push_once(undo_key(serial_abandon), {serial_abandon});
    s.line = s.given ? std::move(s.given) : line_for_device(s.path);
    LineOpen how;
    how.stty = s.settings.stty;
    how.flow = s.settings.flow;
    how.receive = receive;
    how.stop_key = s.settings.stop_key;
    if (Result<void> opened = s.line->open(s.path, how, s.stty_message); !opened) {
        // The stop key during a wait of the open (a connection being made).
        if (opened.error() == ECANCELED) s.stopped = true;
        // Still held, so that the settings found come back at the close.
        return serial_fail(opened.error());
    }
    s.opened = true;
    s.own_flow = s.line->reads() && s.settings.flow == SerialFlow::XonXoff && !receive;
    return true;
}

}  // namespace

void serial_configure(UndoStack& undo, const SerialSettings& settings, SerialObserver* observer, std::unique_ptr<LineIo> line) {
    serial_state.undo = &undo;
    serial_state.settings = settings;
    serial_state.observer = observer;
    serial_state.given = std::move(line);
}

bool serial_is_open() { return serial_state.opened; }

bool serial_write(const char* bytes, size_t n) {
    SerialState& s = serial_state;
    if (s.error || s.stopped) return false;
    if (n == 0) return true;
    if (!s.line && !serial_open(false)) return false;
    while (n > 0) {
        if (s.own_flow) {
            // A look at the line and the keyboard before every few bytes.
            if (!serial_wait(false, 0)) return false;
            if (s.xoff_since >= 0) {
                if (!serial_wait(false, DEVICE_WAIT_MAX_MS)) return false;
                continue;
            }
            if (s.line->queued() > OWN_FLOW_QUEUE) {
                s.pushed_back = true;
                if (!serial_wait(false, 1)) return false;
                continue;
            }
        }
        size_t chunk = s.own_flow && n > OWN_FLOW_CHUNK ? OWN_FLOW_CHUNK : n;
        Result<LineMoved> taken = s.line->write(bytes, chunk);
        if (!taken) return serial_fail(taken.error());
        if (taken->closed) return serial_hang_up();
        size_t k = taken->bytes;
        if (k == 0) {
            if (s.own_flow && s.line->held()) {
                // The machine had said DC3 before we came.
                s.xoff_since = clock_now_ms();
                serial_report(true);
                continue;
            }
            s.pushed_back = true;
            if (!serial_wait(true, DEVICE_WAIT_MAX_MS)) return false;
            continue;
        }
        bytes += k;
        n -= k;
        s.written += uint64_t(k);
        if (!s.own_flow && signals_pending()) signals_dispatch();
        serial_report(false);
    }
    // Between writes a look for the stop key and a hang-up, so a fast line can be
    // stopped too.
    if (!s.own_flow && !serial_wait(false, 0)) return false;
    return true;
}

bool serial_finish() {
    SerialState& s = serial_state;
    if (s.error || s.stopped) return false;
    if (!s.line) return true;
    for (;;) {
        long queued = s.line->queued();
        if (queued <= 0) break;
        serial_report(true, queued);
        if (!serial_wait(false, DEVICE_WAIT_MAX_MS)) return false;
    }
    s.out = s.written;
    s.settled = true;
    return true;
}

bool serial_open_for_receive() {
    SerialState& s = serial_state;
    if (s.error) return false;
    if (s.line) return true;
    return serial_open(true);
}

SerialRead serial_read(char* buffer, size_t size, int timeout_ms, size_t* got) {
    SerialState& s = serial_state;
    *got = 0;
    if (!s.line || s.error) return SerialRead::Failed;
    int64_t deadline = timeout_ms < 0 ? -1 : clock_now_ms() + timeout_ms;
    for (;;) {
        Result<LineMoved> read = s.line->read(buffer, size);
        if (!read) {
            serial_fail(read.error());
            return SerialRead::Failed;
        }
        if (read->bytes > 0) {
            *got = read->bytes;
            return SerialRead::Data;
        }
        if (read->closed) {
            // A file has ended, a FIFO's writer has gone, a line has hung up.
            s.closed = true;
            return SerialRead::Ended;
        }
        int wait_ms = DEVICE_WAIT_MAX_MS;
        if (deadline >= 0) {
            int64_t left = deadline - clock_now_ms();
            if (left <= 0) return SerialRead::Quiet;
            if (left < wait_ms) wait_ms = int(left);
        }
        LineReady ready = s.line->wait(false, true, wait_ms, s.settings.stop_key);
        if (ready.stop_key) {
            s.stopped = true;
            return SerialRead::Stopped;
        }
        if (ready.hung_up && !ready.readable) {
            s.closed = true;
            return SerialRead::Ended;
        }
    }
}

const char* serial_path() {
    if (!serial_state.line && !serial_state.error) serial_state.path = serial_state.settings.path;
    return serial_state.path.c_str();
}

int serial_error() { return serial_state.error; }

const std::string& serial_stty_message() { return serial_state.stty_message; }

bool serial_stopped() { return serial_state.stopped; }

bool serial_line_closed() { return serial_state.closed; }

std::string serial_reason() { return serial_state.line ? serial_state.line->reason() : std::string(); }

uint64_t serial_bytes_out() {
    SerialState& s = serial_state;
    if (s.settled || !s.line) return s.out;
    return serial_count_out();
}

void serial_close() {
    SerialState& s = serial_state;
    if (s.line) {
        // A stopped or failed transfer's queue is dropped, not waited for.
        if (s.error || s.stopped) serial_drop_queue();
        s.line->close();
        s.line.reset();
    }
    s.given.reset();
    s.settings = SerialSettings();
    s.observer = nullptr;
    s.opened = s.own_flow = false;
    s.error = 0;
    s.stopped = s.closed = false;
    s.stty_message.clear();
    s.written = s.out = 0;
    s.settled = false;
    s.xoff_since = -1;
    s.last_status = -1;
    s.pushed_back = false;
}
