// One wait for a device that also watches the keyboard and the signals: the poll
// ends when the device is ready, a key is typed, a signal comes or the time is up.
// Signals are dispatched here (an interrupt ends the program from inside the wait).
#pragma once
#include "pc/devices/stop_key.h"

class Signals;

struct DeviceReady {
    short revents = 0;      // the device's poll result (POLLIN, POLLOUT, POLLHUP, ...)
    bool stop_key = false;  // the caller's stop key was typed; other keys stay typed ahead
};

// fd < 0: only the keyboard, the signals and the time are watched (events == 0 still
// reports a hang-up or an error of fd). stop_key is the key that stops the wait
// (none: every key then stays typed ahead). timeout_ms is capped at
// DEVICE_WAIT_MAX_MS, so a half-typed escape sequence is decoded in time and the
// caller can redraw its progress.
constexpr int DEVICE_WAIT_MAX_MS = 50;
DeviceReady device_wait(Signals& signals, int fd, short events, int timeout_ms, StopKey stop_key);
