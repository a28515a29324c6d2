// The line behind a device server (tcp:HOST:PORT, rfc2217:HOST:PORT) as a LineIo, on
// a gensio connection (net_line). The stty words become the RFC 2217 settings (for a
// raw TCP port only the speed counts, for the timing); the flow mode picks the
// server's handshake: with the program's own XON/XOFF the server passes DC3 and DC1
// on instead of acting on them.
//
// What the line has not yet sent counts as queued: the socket's send queue, and,
// when the speed is known, what the server may still hold: all it was given less
// what the line can have carried since the first byte (the machine's DC3 pauses not
// counted). So the send's finish waits for the line time, and the progress shows
// what went out on the wire.
#pragma once
#include <cstdint>

#include "pc/devices/line_io.h"
#include "pc/devices/net_line.h"

class NetworkLine final : public LineIo {
public:
    NetworkLine(const Clock& clock, Signals& signals) : line_(clock, signals), clock_(clock) {}
    Result<void> open(const std::string& device, const LineOpen& how, std::string& message) override;
    bool reads() const override { return true; }
    Result<LineMoved> write(const char* bytes, size_t n) override;
    Result<LineMoved> read(char* buffer, size_t size) override;
    LineReady wait(bool for_write, bool for_read, int timeout_ms, StopKey stop_key) override;
    long queued() override;
    void drop_queue() override {}
    void close() override { line_.close(); }
    // The process is ending: the kernel closes the socket.
    void abandon() override {}
    std::string reason() const override { return line_.error_text(); }

private:
    int64_t held_by_server(int64_t now_ms) const;
    void watch_flow(const char* bytes, size_t n);

    NetLine line_;
    const Clock& clock_;
    bool watch_flow_ = false;  // the program's own XON/XOFF: the DC3 pauses are timed
    double chars_per_s_ = 0;   // 0: the speed is unknown
    uint64_t written_ = 0;
    int64_t first_byte_ms_ = -1;
    int64_t xoff_since_ms_ = -1;
    int64_t xoff_total_ms_ = 0;
};
