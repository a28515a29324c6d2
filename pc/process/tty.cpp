// The terminal device: standard output when it is one, else /dev/tty. The settings
// found at open are kept so every way out can put them back exactly.
#include "pc/process/tty.h"

#include <cerrno>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "pc/process/io.h"
#include "pc/process/tty_mode.h"

namespace {
int g_fd = -1;
bool g_tried = false;
bool g_own_fd = false;
bool g_forgone = false;  // --no-screen: no terminal for this run
termios g_saved{};
TtyMode g_mode = TtyMode::Saved;

void tty_apply(const termios& t) {
    // TCSADRAIN keeps typed-ahead keys, as the PC's keyboard buffer did.
    while (tcsetattr(g_fd, TCSADRAIN, &t) != 0 && errno == EINTR) {
    }
}
}  // namespace

void tty_forgo() { g_forgone = true; }
bool tty_forgone() { return g_forgone; }

void tty_give_up() {
    tty_restore();
    if (g_own_fd) ::close(g_fd);
    g_own_fd = false;
    g_fd = -1;
    g_forgone = true;
}

bool tty_open() {
    if (g_tried) return g_fd >= 0;
    g_tried = true;
    if (g_forgone) return false;
    int fd = -1;
    if (isatty(STDOUT_FILENO)) {
        fd = STDOUT_FILENO;
    } else {
        fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return false;
        g_own_fd = true;
    }
    if (tcgetattr(fd, &g_saved) != 0) {
        if (g_own_fd) ::close(fd);
        g_own_fd = false;
        return false;
    }
    g_fd = fd;
    return true;
}

bool tty_present() { return g_fd >= 0; }
int tty_fd() { return g_fd; }

bool tty_stdin_is_terminal() { return !g_forgone && isatty(STDIN_FILENO) == 1; }

void tty_key_mode() {
    if (g_fd < 0) return;
    termios t = g_saved;
    t.c_lflag &= tcflag_t(~(ICANON | ECHO));
    t.c_lflag |= ISIG;  // Ctrl-C still ends the program, as Ctrl-Break did
    t.c_iflag &= tcflag_t(~IXON);  // Ctrl-S and Ctrl-Q reach the program
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tty_apply(t);
    g_mode = TtyMode::Key;
}

void tty_line_mode() {
    if (g_fd < 0) return;
    tty_apply(g_saved);
    g_mode = TtyMode::Line;
}

void tty_restore() {
    if (g_fd < 0) return;
    tty_apply(g_saved);
    g_mode = TtyMode::Saved;
}

TtyMode tty_mode() { return g_mode; }

void tty_set_mode(TtyMode mode) {
    switch (mode) {
    case TtyMode::Key: tty_key_mode(); break;
    case TtyMode::Line: tty_line_mode(); break;
    case TtyMode::Saved: tty_restore(); break;
    }
}

bool tty_write(const char* bytes, unsigned long n) {
    if (g_fd < 0) return false;
    // Only an ending signal is acted on here: a stop or a redraw waits for the frame.
    return io_write_all(g_fd, bytes, n, IoSignals::EndOnly).ok();
}
