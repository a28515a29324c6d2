// Every blocking read, write and wait of the programs goes through here: each waits in
// poll() beside the signal pipe, so a signal that ends the program ends it within the
// wait (a file that can't take the bytes, a FIFO nobody reads, a print command that
// never ends), and a stop or a resize is acted on meanwhile.
#pragma once
#include <cstddef>
#include <cstdint>
#include <sys/types.h>

#include "pc/process/result.h"

class Signals;

// Opens a closed standard descriptor (0, 1 or 2) on /dev/null, so that no later open
// (the signal pipe, a file) takes its place and is read or written as a standard stream.
// Called first thing in main().
void io_open_std_streams();

// Milliseconds of a clock that never jumps, for timeouts.
int64_t io_monotonic_ms();

// Which signals a wait acts on: all of them, or (inside the drawing of a frame, where
// a stop or a redraw must wait for the frame) only those that end the program. The
// waits below watch and dispatch the Signals they are given (the runtime's).
enum class IoSignals { All, EndOnly };

// How a wait ended: fd ready, hung up or in error (the next read or write tells
// which), or the time up.
enum class IoWait { Ready, TimedOut };
// Waits up to timeout_ms (negative: no limit) until fd is ready for events (POLLIN,
// POLLOUT). With fd < 0 it only sleeps, waking for signals. Fails when poll() does.
Result<IoWait> io_wait(Signals& signals, int fd, short events, int timeout_ms, IoSignals which = IoSignals::All);

// Writes all n bytes, retrying short writes and waiting while fd can't take more (on a
// non-blocking fd, in poll()).
Result<void> io_write_all(Signals& signals, int fd, const void* bytes, size_t n, IoSignals which = IoSignals::All);

// What a write needs to know of its descriptor: whether it is a pipe whose writes block
// (standard output into one), which takes its bytes in atomic pieces after a wait in
// poll(). A writer that writes often learns it once (each look is a system call) and
// gives it to each write.
enum class IoWriteTo { Plain, BlockingPipe };
IoWriteTo io_write_to(int fd);
Result<void> io_write_all(Signals& signals, int fd, const void* bytes, size_t n, IoWriteTo to,
                          IoSignals which = IoSignals::All);

// Reads what is there, up to n bytes, waiting for at least one on a non-blocking fd.
// The count, 0 at the end.
Result<size_t> io_read(Signals& signals, int fd, void* buffer, size_t n);

// After the open: whether reads and writes block, or stay non-blocking and wait in
// poll() through the routines above.
enum class IoAfterOpen { Blocking, NonBlocking };

// Opens without waiting: a FIFO with no process at its other end would block the open
// for ever (for writing it fails with ENXIO instead; for reading it reads as empty), a
// modem line would wait for carrier. Close-on-exec. The descriptor.
Result<int> io_open(const char* path, int flags, mode_t mode, IoAfterOpen after);

// Closes a descriptor given up after a failure, keeping that failure (err) whatever
// close() does to errno, and returns it.
Errno io_close_failed(int fd, int err);

// Waits for the child to end: its wait status.
Result<int> io_wait_child(Signals& signals, pid_t pid);

// Both descriptors lead to one open file or device (a shared terminal, one log).
bool io_same_file(int fd_a, int fd_b);
