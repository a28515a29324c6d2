// The byte stream under a transfer: a terminal line, a file or FIFO standing for one,
// or a connection to a device server. The transfer itself (flow control in the
// program, progress, counts, the stop key) sits above it in serial.cpp; each kind of
// line gives only these few operations, all without blocking.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>

#include "pc/devices/stop_key.h"
#include "pc/process/result.h"

enum class SerialFlow {
    Line,     // unset: the line's own handshake holds
    XonXoff,  // the program itself stops at DC3 and goes on at DC1; the kernel's IXON off
    RtsCts,   // the kernel's hardware handshake on for the run
    None,     // no handshake at all: IXON, IXOFF and RTS/CTS off
    Invalid,  // any other value: refused when the line is opened
};

// What an open asks for.
class Clock;
class Signals;

struct LineOpen {
    std::string stty;                  // words for stty; empty: none
    SerialFlow flow = SerialFlow::Line;
    bool receive = false;              // the line is read for a program
    StopKey stop_key;                  // the caller's stop key, for a wait inside the open
};

// What one read or write moved: bytes (0: none now), or that the line has closed
// (the other side has gone, a file or FIFO ended).
struct LineMoved {
    size_t bytes = 0;
    bool closed = false;
};

// The result of one wait.
struct LineReady {
    bool readable = false, writable = false;
    bool hung_up = false;  // the other side has gone (or the line is in error)
    bool stop_key = false; // the caller's stop key was typed
};

class LineIo {
public:
    virtual ~LineIo() = default;
    // Opens the line for a send (or a receive), with the settings asked. Words that
    // stty refused give EINVAL with its message in `message`; the stop key during the
    // open, ECANCELED.
    virtual Result<void> open(const std::string& device, const LineOpen& how, std::string& message) = 0;
    // True when the line reads what the other side sends (a terminal, a socket).
    virtual bool reads() const = 0;
    // Without blocking: the bytes taken, or read into buffer.
    virtual Result<LineMoved> write(const char* bytes, size_t n) = 0;
    virtual Result<LineMoved> read(char* buffer, size_t size) = 0;
    // Waits up to timeout_ms for the line to be ready as asked, watching the keyboard
    // (for stop_key, 0: none) and the signals (dispatched here).
    virtual LineReady wait(bool for_write, bool for_read, int timeout_ms, StopKey stop_key) = 0;
    // Bytes taken that have not yet gone out on the wire, where the line can tell; 0
    // when it can't.
    virtual long queued() = 0;
    // Drops what is still queued (a stopped or failed send).
    virtual void drop_queue() = 0;
    // Gives the line its settings back and closes it.
    virtual void close() = 0;
    // The same at once, from a signal's exit action: nothing waited for.
    virtual void abandon() = 0;
    // True once, when the first byte found the line already stopped by the machine
    // (a DC3 that came before the program, taken by the kernel's own XON/XOFF).
    virtual bool held() { return false; }
    // Why the open failed or the line was lost, in the line's own words (a network
    // connection's reason); empty: the errno says it.
    virtual std::string reason() const { return {}; }
};

// The line for a device name: tcp:HOST:PORT or rfc2217:HOST:PORT (a device server),
// else a path (a terminal, a file, a FIFO).
std::unique_ptr<LineIo> line_for_device(const std::string& device, const Clock& clock, Signals& signals);
