// The line as a local device: a terminal (a serial port, a USB adapter, a
// pseudo-terminal), or a file or FIFO standing for one. A terminal is set raw for the
// run (no echo, no line editing, no signal characters, no translation either way)
// and keeps only the handshake the flow mode asks for and what the stty words say;
// its settings from before come back at the close. A regular file is emptied when it
// is opened for a send, so it holds exactly what was sent.
#pragma once
#include <functional>
#include <termios.h>

#include "pc/devices/line_io.h"

class Signals;

class TtyLine final : public LineIo {
public:
    // How many bytes the driver still holds; empty: ask it (TIOCOUTQ).
    using QueueProbe = std::function<long(int fd)>;
    explicit TtyLine(Signals& signals, QueueProbe probe = {}) : signals_(signals), probe_(std::move(probe)) {}
    ~TtyLine() override { close(); }

    Result<void> open(const std::string& device, const LineOpen& how, std::string& message) override;
    bool reads() const override { return reading_; }
    Result<LineMoved> write(const char* bytes, size_t n) override;
    Result<LineMoved> read(char* buffer, size_t size) override;
    LineReady wait(bool for_write, bool for_read, int timeout_ms, StopKey stop_key) override;
    long queued() override;
    void drop_queue() override;
    void close() override;
    void abandon() override;
    bool held() override;

private:
    bool set_line(const LineOpen& how);
    void give_back();
    Signals& signals_;  // dispatched in the waits
    QueueProbe probe_;
    int fd_ = -1;
    bool tty_ = false;
    bool reading_ = false;
    bool saved_ = false;
    bool probe_ixon_ = false;  // the kernel's IXON still on until the first byte is tried
    bool held_ = false;
    struct termios old_ {};
    struct termios run_ {};
};
