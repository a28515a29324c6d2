#include "pc/devices/printer.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <climits>
#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pc/devices/command.h"
#include "pc/devices/device_wait.h"
#include "pc/dos/clock.h"
#include "pc/dos/file_name.h"
#include "pc/process/io.h"
#include "pc/process/lifecycle.h"

namespace {

constexpr unsigned PRINTER_USB_MAJOR = 180;  // usblp; the parallel lp driver is major 6

// How long a write waits for the command to take more before its errors are read again.
constexpr int ERRORS_POLL_MS = 20;

// A missing name under /dev is a printer that isn't there; anywhere else it is a file
// to create.
bool printer_missing_device(const char* path) { return std::strncmp(path, "/dev/", 5) == 0; }

}  // namespace

Printer::~Printer() {
    end_command();
    if (fd_ >= 0) ::close(fd_);
}

bool Printer::fail(const std::string& reason, int err) {
    if (fault_.empty()) {
        fault_ = reason.empty() ? "failed" : reason;
        error_ = err ? err : EIO;
    }
    return false;
}
bool Printer::fail_errno(const char* what, int err) {
    return fail(std::string(what) + ": " + std::strerror(err ? err : EIO), err);
}

Result<void> Printer::failure() const { return fault_.empty() ? Result<void>() : Result<void>(Errno(error_)); }

bool Printer::open_path(const char* path) {
    int flags = O_WRONLY | O_NOCTTY;
    struct stat st {};
    bool exists = ::stat(path, &st) == 0;
    if (!exists && !printer_missing_device(path)) flags |= O_CREAT;
    if (exists && S_ISREG(st.st_mode)) flags |= O_TRUNC;
    // Opened without waiting (the lp driver then skips its own status checks too), and
    // written in poll(), so a reader that doesn't read can't hold off a signal.
    Result<int> fd = io_open(path, flags, 0666, IoAfterOpen::NonBlocking);
    if (!fd) return fail_errno("cannot open", fd.error());
    fd_ = *fd;
    return true;
}

// How long the end of the program gives a print command after SIGTERM, and then after
// SIGKILL: well within the second in which a signal ends the program.
constexpr int COMMAND_TERM_MS = 300, COMMAND_KILL_MS = 300;

// True once the command's process has ended, within ms; it stays unreaped, so its
// process group can't be taken by another meanwhile. Sleeps outside the signal
// handling: this runs while the program ends.
bool Printer::command_ended_within(int ms) {
    pid_t pid = command_.pid();
    for (int waited = 0;; waited += 10) {
        siginfo_t info {};
        if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return errno != EINTR;
        if (info.si_pid == pid) return true;
        if (waited >= ms) return false;
        ::poll(nullptr, 0, 10);
    }
}

// The program ends while the print command runs (a signal, an exit on the way): the
// command's process group goes too, and is reaped, so nothing of it is left behind.
// Our end of its input is closed first, so a command that reads ends by itself.
void Printer::end_command() {
    pid_t pid = command_.pid();
    if (pid <= 0) return;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ::kill(-pid, SIGTERM);
    command_ended_within(COMMAND_TERM_MS);
    ::kill(-pid, SIGKILL);  // what is left of the group, the command included
    if (command_ended_within(COMMAND_KILL_MS)) ::waitpid(pid, nullptr, WNOHANG);
    command_.forget();
}

bool Printer::start_command(const char* command) {
    heard_ms_ = clock_.now_ms();
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) return fail_errno("cannot start", errno);
    char sh[] = "/bin/sh", dash_c[] = "-c";
    std::string cmd = command;
    char* argv[] = {sh, dash_c, cmd.data(), nullptr};
    // A process group of its own, which the program's end can end as a whole (a
    // pipeline too) without ending the program itself first.
    undo_.push_once(this, {[this] { end_command(); }});
    Result<void> started = command_.start(argv, pipe_fds[0], true);
    ::close(pipe_fds[0]);
    if (!started) {
        ::close(pipe_fds[1]);
        return fail_errno("cannot start", started.error());
    }
    // Our end only: the command's stdin blocks as usual; ours is written in poll().
    fcntl(pipe_fds[1], F_SETFL, fcntl(pipe_fds[1], F_GETFL) | O_NONBLOCK);
    fd_ = pipe_fds[1];
    return true;
}

bool Printer::open() {
    opened_ = true;
    fault_.clear();
    error_ = 0;
    // A command or device that went away gives a write error, not the end of the
    // program: the start routine's signal setup ignores SIGPIPE.
    const char* where = path();
    return where[0] == '|' ? start_command(where + 1) : open_path(where);
}

// One wait on the print command (its input taking bytes, its errors), watching the
// keyboard and the signals. False when the print must end: the stop key, or the
// command silent for longer than allowed; it is then ended and the fault kept.
bool Printer::watch(int fd, short events, bool& ready) {
    const PrinterSettings& s = settings_;
    DeviceReady r = device_wait(signals_, fd, events, ERRORS_POLL_MS, StopKey{&keys_, s.stop_key});
    ready = r.revents != 0;
    std::string why;
    int err = 0;
    if (r.stop_key) why = "print stopped by Esc", err = ECANCELED;
    else if (s.silence_ms > 0 && clock_.now_ms() - heard_ms_ > s.silence_ms)
        why = "print command silent for " + std::to_string(s.silence_ms / 1000) + " s, ended", err = ETIMEDOUT;
    if (why.empty()) return true;
    end_command();
    command_.close_errors();
    return fail(why, err);
}

bool Printer::send(const char* bytes, size_t n) {
    // While the command's errors can come, the listing goes in pieces the pipe takes
    // at once when it has room, and its errors are read between them: neither side
    // waits for the other.
    while (command_.errors_fd() >= 0 && n > 0) {
        command_.read_errors();
        bool ready = false;
        if (!watch(fd_, POLLOUT, ready)) return false;
        if (!ready) continue;
        size_t k = n < PIPE_BUF ? n : PIPE_BUF;
        if (auto sent = io_write_all(signals_, fd_, bytes, k); !sent) return fail_errno("write failed", sent.error());
        heard_ms_ = clock_.now_ms();
        bytes += k;
        n -= k;
    }
    if (auto sent = io_write_all(signals_, fd_, bytes, n); !sent) return fail_errno("write failed", sent.error());
    return true;
}

bool Printer::wait_command() {
    // Its errors are read until it closes its end (as it ends), so it can't stall on
    // a full pipe while we wait.
    // Stop key and silence watched as while sending.
    while (command_.errors_fd() >= 0) {
        bool ready = false;
        if (!watch(command_.errors_fd(), POLLIN, ready)) return false;
        if (!ready) continue;
        heard_ms_ = clock_.now_ms();
        command_.read_errors();
    }
    command_.close_errors();
    pid_t pid = command_.pid();
    for (;;) {
        siginfo_t info {};
        if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == pid) break;
        bool ready = false;
        if (!watch(-1, 0, ready)) return false;
    }
    Result<int> ended = io_wait_child(signals_, pid);
    command_.forget();
    int status = ended.value_or(0);
    std::string why;
    if (!ended) why = std::string("lost the print command: ") + std::strerror(ended.error());
    else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) why = "print command exit status " + std::to_string(WEXITSTATUS(status));
    else if (WIFSIGNALED(status)) why = "print command killed by signal " + std::to_string(WTERMSIG(status));
    if (why.empty()) return true;
    const std::string& message = command_.first_line();
    if (!message.empty()) why += ": " + message;
    return fail(why);
}

bool Printer::is_file(const char* name) const {
    const char* where = path();
    return where[0] != '|' && file_name_same_file(where, name);
}

uint8_t printer_status_from_lp(int lp_status, bool usb) {
    // The port's BUSY bit is inverted by the hardware, so a set bit already means "not
    // busy", as the BIOS has it; paper out and selected are active high in both. The
    // port's acknowledge and error lines are active low, and the BIOS turns them over.
    static_assert(LP_PBUSY == PRINTER_NOT_BUSY && LP_POUTPA == PRINTER_PAPER_OUT && LP_PSELECD == PRINTER_SELECTED,
                  "the port's busy, paper and selected lines are the BIOS's bits");
    uint8_t bios = uint8_t(lp_status & (LP_PBUSY | LP_POUTPA | LP_PSELECD));
    if (!(lp_status & LP_PERRORP)) bios |= PRINTER_IO_ERROR;
    if (usb) {
        // The USB port status has no busy or acknowledge bit: a USB printer that
        // answers takes data.
        bios |= PRINTER_NOT_BUSY;
    } else if (!(lp_status & LP_PACK)) {
        bios |= PRINTER_ACK;
    }
    return bios;
}

uint8_t Printer::status() const {
    const char* where = path();
    if (where[0] == '|') return PRINTER_READY;
    struct stat st {};
    if (::stat(where, &st) != 0) return printer_missing_device(where) ? PRINTER_IO_ERROR : PRINTER_READY;
    if (!S_ISCHR(st.st_mode)) return PRINTER_READY;
    // The lp driver lets one open at a time: while printing, ask the open stream.
    int fd = fd_;
    bool own = fd < 0;
    if (own) fd = io_open(where, O_WRONLY | O_NOCTTY, 0, IoAfterOpen::NonBlocking).value_or(-1);
    if (fd < 0) return PRINTER_IO_ERROR;
    int lp_status = 0;
    bool has_status = ioctl(fd, LPGETSTATUS, &lp_status) == 0;
    if (own) ::close(fd);
    if (!has_status) return PRINTER_READY;  // a device without printer status (a tty, /dev/null)
    return printer_status_from_lp(lp_status, major(st.st_rdev) == PRINTER_USB_MAJOR);
}

Result<void> Printer::write(const char* bytes, size_t n) {
    if (!opened_ && !open()) return failure();
    if (!fault_.empty()) return failure();
    buf_.append(bytes, n);
    if (buf_.size() < 64 * 1024) return {};
    return flush();
}

Result<void> Printer::flush() {
    if (!fault_.empty()) {
        buf_.clear();
        return failure();
    }
    if (fd_ >= 0) send(buf_.data(), buf_.size());
    buf_.clear();
    return failure();
}

Result<void> Printer::close() {
    if (!opened_) return {};
    (void)flush();
    if (fd_ >= 0 && ::close(fd_) != 0 && errno != EINTR) fail_errno("close failed", errno);
    fd_ = -1;
    if (command_.pid() > 0) wait_command();
    command_.close_errors();
    opened_ = false;
    return failure();
}
