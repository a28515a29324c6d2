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

// The settings of the next open and who sees the progress (may be null); the line
// under the transfer, or null for the one the device's name means. Call before the
// first write; the line must be closed.
void serial_configure(UndoStack& undo, const SerialSettings& settings, SerialObserver* observer,
                      std::unique_ptr<LineIo> line = nullptr);

// Sends the bytes, waiting as the line needs. False when the device can't be opened
// or written, the line closed (serial_line_closed()), or the user stopped the
// transfer with the stop key (serial_stopped()); every later write fails at once
// until serial_close().
bool serial_write(const char* bytes, size_t n);
// After the last byte, on a terminal device: waits until the driver's output queue is
// empty, so the program is on the wire. False when stopped or failed meanwhile.
bool serial_finish();

// Opens the line for a receive (reading, raw input). False as serial_write's open.
bool serial_open_for_receive();
enum class SerialRead { Data, Quiet, Stopped, Ended, Failed };
// Waits up to timeout_ms (negative: no limit) for bytes. data: *got bytes in buffer;
// quiet: the time passed; stopped: the stop key; ended: the line closed (or a file
// ended).
SerialRead serial_read(char* buffer, size_t size, int timeout_ms, size_t* got);

const char* serial_path();
// True once the device is open: a failure then was a write, not the open.
bool serial_is_open();
int serial_error();
// Set when stty refused VELTRA_STTY's words: the first line of what it said.
const std::string& serial_stty_message();
bool serial_stopped();
// The other side hung up (or the line failed in a wait): the transfer ended there.
bool serial_line_closed();
// Why the open failed or the line was lost, in the line's own words where it has
// them (a connection to a device server: refused, unknown host, a setting not
// taken); else empty, and serial_error() says it.
std::string serial_reason();
// Bytes that went out: handed to the device, less those still queued at a stop.
uint64_t serial_bytes_out();

// Gives the line its settings back and closes it (a stopped or failed transfer's queue
// is dropped, not waited for); clears the error, so the next write opens afresh.
void serial_close();
