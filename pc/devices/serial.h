// The auxiliary device (COM1): the path in VELTRA_AUX, default /dev/ttyS0. Opened when
// the first byte must go out; written untranslated. Every wait on it is a poll that
// also watches the keyboard (Esc stops the transfer) and the signals (an interrupt
// ends the program at once, the line's settings given back without draining).
//
// On a terminal device output post-processing is switched off, so no byte is
// changed; VELTRA_STTY's words are given to stty on the opened line first, and
// VELTRA_FLOW chooses the handshake for the run. Everything found is given back
// when the line is closed. A regular file standing for the device is emptied when
// it is opened, so it holds exactly what was sent.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

enum class SerialFlow {
    line,     // unset: the line's own settings hold
    xonxoff,  // the program itself stops at DC3 and goes on at DC1; the kernel's IXON off
    rtscts,   // the kernel's hardware handshake on for the run
    invalid,  // any other value: refused when the line is opened
};

struct SerialSettings {
    std::string path = "/dev/ttyS0";  // VELTRA_AUX
    std::string stty;  // VELTRA_STTY: words for stty; empty: none
    SerialFlow flow = SerialFlow::line;
};

// The settings from the environment.
SerialSettings serial_settings_from_env();

// How far a transfer has come, for a progress display.
struct SerialStatus {
    uint64_t written = 0;      // bytes handed to the device
    int64_t xoff_since_ms = -1;  // clock time the machine said DC3; -1: not waiting
    int64_t queued = -1;       // bytes still in the driver while draining; -1: not draining
};

struct SerialObserver {
    virtual ~SerialObserver() = default;
    // The state, at least every 100 ms while the transfer waits or sends.
    virtual void status(const SerialStatus& now) = 0;
};

// How many bytes the driver still holds on the line's descriptor; -1 when unknown.
using SerialQueueProbe = long (*)(int fd);
// The driver's own count (TIOCOUTQ).
long serial_driver_queue(int fd);

// The settings of the next open (else the environment's), who sees the progress (may
// be null) and where the count of bytes still queued comes from (a pseudo-terminal
// standing for the line reports none). Call before the first write; the line must be
// closed.
void serial_configure(const SerialSettings& settings, SerialObserver* observer,
                      SerialQueueProbe queue_probe = serial_driver_queue);

// Sends the bytes, waiting as the line needs. False when the device can't be opened
// or written, or the user stopped the transfer with Esc (serial_stopped()); every
// later write fails at once until serial_close().
bool serial_write(const char* bytes, size_t n);
// After the last byte, on a terminal device: waits until the driver's output queue is
// empty, so the program is on the wire. False when stopped or failed meanwhile.
bool serial_finish();

// Opens the line for a receive (reading, raw input). False as serial_write's open.
bool serial_open_for_receive();
enum class SerialRead { data, quiet, stopped, ended, failed };
// Waits up to timeout_ms (negative: no limit) for bytes. data: *got bytes in buffer;
// quiet: the time passed; stopped: Esc; ended: the line closed (or a file ended).
SerialRead serial_read(char* buffer, size_t size, int timeout_ms, size_t* got);

const char* serial_path();
// True once the device is open: a failure then was a write, not the open.
bool serial_is_open();
int serial_error();
// Set when stty refused VELTRA_STTY's words: the first line of what it said.
const std::string& serial_stty_message();
bool serial_stopped();
// Bytes that went out: handed to the device, less those still queued at a stop.
uint64_t serial_bytes_out();

// Gives the line its settings back and closes it (a stopped or failed transfer's queue
// is dropped, not waited for); clears the error, so the next write opens afresh.
void serial_close();

