/*
 * Polls the device, keyboard and signal descriptors together, then dispatches pending signals
 * before it reports the device's events and the stop key.
 */
#include "pc/devices/device_wait.h"

#include <cerrno>
#include <poll.h>

#include "pc/input/keyboard.h"
#include "pc/process/signals.h"

DeviceReady device_wait(Signals& signals, int fd, short events, int timeout_ms, StopKey stop_key) {
    if (timeout_ms < 0 || timeout_ms > DEVICE_WAIT_MAX_MS) timeout_ms = DEVICE_WAIT_MAX_MS;
    int key_fd = stop_key ? stop_key.keys->poll_fd() : -1;
    // poll skips a negative descriptor and leaves its revents 0.
    pollfd fds[3] = {{fd, events, 0}, {key_fd, POLLIN, 0}, {signals.fd(), POLLIN, 0}};
    int n = ::poll(fds, 3, timeout_ms);
    // An interrupted poll leaves n at -1, so no revents are used; another error counts as a
    // timeout, which still asks for the stop key.
    if (n < 0 && errno != EINTR) n = 0;
    if (signals.pending()) signals.dispatch();
    DeviceReady ready;
    if (n > 0 && fds[0].fd >= 0) ready.revents = fds[0].revents;
    // Scripted keys have no descriptor: they are asked every time.
    if (stop_key && (key_fd < 0 || (n > 0 && fds[1].revents) || n == 0)) ready.stop_key = stop_key.keys->take_key(stop_key.code);
    return ready;
}
