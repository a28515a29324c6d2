// The auxiliary device (COM1): the path in VELTRA_AUX, default /dev/ttyS0. Opened when
// the first byte must go out; written unbuffered and untranslated. On a terminal
// device only output post-processing is switched off, so no byte is changed; speed,
// parity and flow control stay as stty set them.
#pragma once
#include <cstddef>

// Sends the bytes at once. False when the device can't be opened or written;
// serial_error() then gives the errno and serial_path() the device, and every
// later write fails at once until serial_close().
bool serial_write(const char* bytes, size_t n);
const char* serial_path();
// True once the device is open: a failure then was a write, not the open.
bool serial_is_open();
int serial_error();
// Gives the line its old output settings back and closes it; clears the error, so
// the next write opens the device afresh.
void serial_close();
