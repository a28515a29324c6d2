// The auxiliary device (COM1): a transfer over a line (pc/devices/line_io.h), opened
// when the first byte must go out and written untranslated. Every wait on it is a poll
// that also watches the keyboard (the caller's stop key ends the transfer) and the
// signals (an interrupt ends the program at once, the line's settings given back
// without draining). A hang-up or a read error in any wait ends the transfer.
//
// The settings come from the caller; nothing here reads the environment.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "pc/devices/line_io.h"
#include "pc/process/result.h"

class Clock;
class Signals;
class Keyboard;
class UndoStack;

struct SerialSettings {
    std::string path = "/dev/ttyS0";  // the device
    std::string stty;                 // words for stty; empty: none
    SerialFlow flow = SerialFlow::Line;
    int stop_key = 0;                 // the character code that stops a transfer; 0: none
};

// How far a transfer has come, for a progress display.
struct SerialStatus {
    uint64_t written = 0;      // bytes handed to the device
    uint64_t out = 0;          // of them, gone out: less what the driver still holds
    int64_t xoff_since_ms = -1;  // clock time the machine said DC3; -1: not waiting
    int64_t queued = -1;       // bytes still in the driver while draining; -1: not draining
    bool pushed_back = false;  // a write has found the line full: it now goes at its own pace
};

struct SerialObserver {
    virtual ~SerialObserver() = default;
    // The state, at least every 100 ms while the transfer waits or sends.
    virtual void status(const SerialStatus& now) = 0;
};

// The auxiliary device of a run: one transfer at a time, its state kept here from the
// first byte to close(). Whoever holds it passes it where the bytes go.
class SerialPort {
public:
    // undo takes the line's giving back when a line is opened, for an end meanwhile.
    SerialPort(UndoStack& undo, Keyboard& keys, const Clock& clock, Signals& signals)
        : undo_(undo), keys_(keys), clock_(clock), signals_(signals) {}
    ~SerialPort() { close(); }
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // The settings of the next open and who sees the progress (may be null); the line
    // under the transfer, or null for the one the device's name means. Call before
    // the first write; the line must be closed.
    void configure(const SerialSettings& settings, SerialObserver* observer, std::unique_ptr<LineIo> line = nullptr);

    // Sends the bytes, waiting as the line needs. Fails when the device can't be opened
    // or written, the line closed (line_closed()), or the user stopped the transfer
    // with the stop key (stopped()); every later write fails at once until close().
    Result<void> write(const char* bytes, size_t n);
    // After the last byte, on a terminal device: waits until the driver's output queue
    // is empty, so the program is on the wire. Fails when stopped or failed meanwhile.
    Result<void> finish();

    // Opens the line for a receive (reading, raw input). Fails as write's open.
    Result<void> open_for_receive();
    enum class Read { Data, Quiet, Stopped, Ended };
    // Waits up to timeout_ms (negative: no limit) for bytes. Data: *got bytes in
    // buffer; Quiet: the time passed; Stopped: the stop key; Ended: the line closed
    // (or a file ended).
    Result<Read> read(char* buffer, size_t size, int timeout_ms, size_t* got);

    const char* path();
    // True once the device is open: a failure then was a write, not the open.
    bool is_open() const { return opened_; }
    // The errno of the first failure since the last close; 0: none.
    int error() const { return error_; }
    // Set when stty refused the words: the first line of what it said.
    const std::string& stty_message() const { return stty_message_; }
    bool stopped() const { return stopped_; }
    // The other side hung up (or the line failed in a wait): the transfer ended there.
    bool line_closed() const { return closed_; }
    // Why the open failed or the line was lost, in the line's own words where it has
    // them (a connection to a device server: refused, unknown host, a setting not
    // taken); else empty, and error() says it.
    std::string reason() const { return line_ ? line_->reason() : std::string(); }
    // Bytes that went out: handed to the device, less those still queued at a stop.
    uint64_t bytes_out();

    // Gives the line its settings back and closes it (a stopped or failed transfer's
    // queue is dropped, not waited for); clears the error, so the next write opens
    // afresh.
    void close();

private:
    Result<void> ended() const;
    Result<void> fail(int err);
    Result<void> hang_up();
    uint64_t count_out();
    void drop_queue();
    void abandon();
    void report(bool force, int64_t queued = -1);
    Result<void> take_flow_bytes();
    Result<void> wait(bool for_write, int timeout_ms);
    Result<void> open(bool receive);

    UndoStack& undo_;
    Keyboard& keys_;  // watched for the stop key
    const Clock& clock_;
    Signals& signals_;  // dispatched in the waits
    SerialSettings settings_;
    SerialObserver* observer_ = nullptr;
    std::unique_ptr<LineIo> given_;  // the line a caller chose for the next open
    std::unique_ptr<LineIo> line_;   // open
    bool opened_ = false;    // the open succeeded: a failure since was a write
    bool own_flow_ = false;  // DC3/DC1 handled here
    int error_ = 0;          // first failure; later writes fail at once
    bool stopped_ = false;   // the stop key
    bool closed_ = false;    // the other side hung up
    std::string path_;
    std::string stty_message_;
    uint64_t written_ = 0;
    uint64_t out_ = 0;       // bytes that went out, once settled
    bool settled_ = false;   // out is final (drained, or the queue dropped)
    int64_t xoff_since_ = -1;
    int64_t last_status_ = -1;
    bool pushed_back_ = false;
};
