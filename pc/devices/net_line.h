// A serial line behind a device server, through gensio: a raw TCP connection, or
// telnet with the RFC 2217 COM port option (gensio escapes 0xFF and asks the server
// for the line's settings). Nothing here blocks: writes hand over what the connection
// takes, and every wait runs gensio's event loop in slices while it watches the
// keyboard (the caller's stop key) and the signals, which end the program from inside
// the wait.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "pc/devices/net_address.h"
#include "pc/devices/net_stty.h"
#include "pc/devices/stop_key.h"
#include "pc/process/result.h"

class Clock;
class Signals;
struct gensio;
struct gensio_os_funcs;
struct gensio_waiter;


struct NetReady {
    bool stop_key = false;  // the caller's stop key was typed; other keys stay typed ahead
    bool readable = false;  // bytes have come
    bool writable = false;  // the connection takes bytes again
    bool closed = false;    // the other side closed, or the connection failed
};

class NetLine {
public:
    NetLine(const Clock& clock, Signals& signals) : clock_(clock), signals_(signals) {}
    NetLine(const NetLine&) = delete;
    NetLine& operator=(const NetLine&) = delete;
    ~NetLine();

    // Connects, and for RFC 2217 sets what params asks for; stop_key (none: nothing) stops
    // the wait (ECANCELED). Any other failure is ECONNREFUSED, and error_text() says
    // why (refused, unknown host, a setting the server didn't take).
    Result<void> open(const NetAddress& address, const NetLineParams& params, StopKey stop_key);
    bool is_open() const { return io_ != nullptr; }

    // Hands at most n bytes over without blocking: how many were taken (0: wait for
    // writable). Fails (EPIPE) when the connection failed; error_text() says why.
    Result<size_t> write(const char* bytes, size_t n);
    // One wait of up to timeout_ms (0: only a look), capped at 50 ms: until bytes
    // come, gensio takes bytes again after a write found it full, the connection
    // closes, the stop key or a signal.
    NetReady wait(int timeout_ms, StopKey stop_key);
    // What has come, up to size bytes; 0 when nothing is there.
    size_t read(char* buffer, size_t size);
    // Bytes accepted but not yet taken by the other side's kernel: gensio's own
    // buffer (1 while it holds any) and the socket's send queue. -1 when unknown.
    long queued();

    bool closed() const { return closed_; }
    const std::string& error_text() const { return error_; }
    // A failure found before a connection was tried (a bad address).
    void fail_with(const std::string& why) { error_ = why; }
    // The speed the line runs at: asked for, or what the RFC 2217 server reported
    // (0: unknown, a raw TCP line without a speed word).
    unsigned baud() const { return baud_; }

    // Ends the connection (queued bytes are dropped) and frees gensio's state.
    void close();

    // gensio's callbacks.
    int event(int ev, int err, unsigned char* buf, size_t* buflen);
    void opened(int err);
    void setting_done(int err, unsigned value);
    void closed_done();

private:
    enum class NetOpen { Ok, Failed, Stopped };
    // The RFC 2217 settings an open asks the device server for.
    enum class Setting { Baud, DataSize, Parity, StopBits, Flow };
    NetOpen connect(const NetAddress& address, const NetLineParams& params, StopKey stop_key);
    void fail(int gensio_err, const char* what);
    void refused_by_server();
    bool wait_for(bool& flag, int limit_ms, NetOpen& how);
    bool apply(Setting setting, unsigned value, const char* name, NetOpen& how);
    int socket_fd();

    gensio_os_funcs* os_ = nullptr;
    gensio_waiter* waiter_ = nullptr;
    gensio* io_ = nullptr;
    bool open_done_ = false;
    bool setting_done_ = false;
    unsigned setting_value_ = 0;
    int setting_err_ = 0;
    bool close_done_ = false;
    bool closed_ = false;
    bool writable_ = false;
    int fd_ = -1;
    unsigned baud_ = 0;
    StopKey stop_key_;  // for the waits of the open
    std::string error_;
    const Clock& clock_;  // the connect and close time limits
    Signals& signals_;    // dispatched in the waits
    // What came from the other side, until read.
    char in_[4096];
    size_t in_len_ = 0;
};
