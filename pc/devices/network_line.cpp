/*
 * Carries a transfer over a network connection and estimates how much of it has yet to leave the
 * far serial line. open() settles address, line settings and handshake, then restarts the counts.
 * write() and read() keep the byte count, the first byte's time and the DC3 pauses, from which
 * queued() works out the backlog.
 */
#include "pc/devices/network_line.h"

#include <cerrno>

#include "pc/dos/clock.h"

namespace {

constexpr char DC1 = 0x11, DC3 = 0x13;

// A stty flow word counts only under SerialFlow::Line; the other valid modes override it.
NetFlow server_flow(SerialFlow flow, NetFlow from_stty) {
    switch (flow) {
    case SerialFlow::XonXoff:  // DC3 and DC1 must come through to the program
    case SerialFlow::None: return NetFlow::None;
    case SerialFlow::RtsCts: return NetFlow::RtsCts;
    case SerialFlow::Line:
    case SerialFlow::Invalid: break;
    }
    return from_stty;
}

}  // namespace

Result<void> NetworkLine::open(const std::string& device, const LineOpen& how, std::string& message) {
    NetAddress address;
    std::string why;
    NetParse parse = net_address_parse(device, address, why);
    if (parse != NetParse::Ok) {
        line_.fail_with(why);
        return Errno(EINVAL);
    }
    NetLineParams params;
    if (!net_stty_parse(how.stty, params, message)) return Errno(EINVAL);
    params.flow = server_flow(how.flow, params.flow);
    if (Result<void> opened = line_.open(address, params, how.stop_key); !opened) return opened;
    // When receiving, DC3 and DC1 are not timed as pauses.
    watch_flow_ = how.flow == SerialFlow::XonXoff && !how.receive;
    // At 9600 baud and 10 bits per character this gives 960 characters a second.
    if (line_.baud()) chars_per_s_ = double(line_.baud()) / net_bits_per_char(params);
    written_ = 0;
    first_byte_ms_ = xoff_since_ms_ = -1;
    xoff_total_ms_ = 0;
    return {};
}

Result<LineMoved> NetworkLine::write(const char* bytes, size_t n) {
    Result<size_t> taken = line_.write(bytes, n);
    // A connection closed or failed is a line that hung up; reason() says which.
    if (!taken) return LineMoved{0, true};
    size_t k = *taken;
    if (k > 0 && first_byte_ms_ < 0) first_byte_ms_ = clock_.now_ms();
    written_ += uint64_t(k);
    return LineMoved{k, false};
}

void NetworkLine::watch_flow(const char* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        // A repeated DC3 keeps the first one's time, so the pause is measured whole.
        if (bytes[i] == DC3 && xoff_since_ms_ < 0) xoff_since_ms_ = clock_.now_ms();
        else if (bytes[i] == DC1 && xoff_since_ms_ >= 0) {
            xoff_total_ms_ += clock_.now_ms() - xoff_since_ms_;
            xoff_since_ms_ = -1;
        }
    }
}

Result<LineMoved> NetworkLine::read(char* buffer, size_t size) {
    size_t n = line_.read(buffer, size);
    if (n > 0 && watch_flow_) watch_flow(buffer, n);
    // Closed is reported only once no bytes come, so the last data is delivered first.
    return LineMoved{n, n == 0 && line_.closed()};
}

LineReady NetworkLine::wait(bool /*for_write*/, bool /*for_read*/, int timeout_ms, StopKey stop_key) {
    NetReady got = line_.wait(timeout_ms, stop_key);
    LineReady ready;
    ready.readable = got.readable;
    ready.writable = got.writable;
    ready.hung_up = got.closed;
    ready.stop_key = got.stop_key;
    return ready;
}

int64_t NetworkLine::held_by_server(int64_t now_ms) const {
    if (chars_per_s_ <= 0 || first_byte_ms_ < 0) return 0;
    int64_t running = now_ms - first_byte_ms_ - xoff_total_ms_;
    // A pause still open isn't in the total yet.
    if (xoff_since_ms_ >= 0) running -= now_ms - xoff_since_ms_;
    double carried = running > 0 ? chars_per_s_ * double(running) / 1000.0 : 0;
    double held = double(written_) - carried;
    // With 2000 written at 960 a second, 1500 ms gone and 500 ms paused, 960 are carried and 1040
    // held. A part of a character rounds up.
    return held > 0 ? int64_t(held + 0.999) : 0;
}

long NetworkLine::queued() {
    long socket = line_.queued();
    int64_t held = held_by_server(clock_.now_ms());
    // A negative socket count is taken as 0.
    int64_t total = (socket > 0 ? socket : 0) + held;
    // What the server holds was in the socket before: never more than was written.
    if (uint64_t(total) > written_) total = int64_t(written_);
    return long(total);
}
