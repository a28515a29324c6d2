// One wait for a device that also watches the keyboard and the signals: the poll
// ends when the device is ready, a key is typed, a signal comes or the time is up.
// Signals are dispatched here (an interrupt ends the program from inside the wait).
#pragma once

struct DeviceReady {
    short revents = 0;  // the device's poll result (POLLIN, POLLOUT, POLLHUP, ...)
    bool esc = false;   // Esc was typed; other keys stay typed ahead
};

// fd < 0 or events == 0: only the keyboard, the signals and the time are watched.
// timeout_ms is capped at DEVICE_WAIT_MAX_MS, so a half-typed escape sequence is
// decoded in time and the caller can redraw its progress.
constexpr int DEVICE_WAIT_MAX_MS = 50;
DeviceReady device_wait(int fd, short events, int timeout_ms);
