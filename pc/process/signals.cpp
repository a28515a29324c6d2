// Signal handlers only set a flag and write a byte to a pipe (both safe in a handler);
// Signals::dispatch() does the real work from the main loop.
#include "pc/process/signals.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <initializer_list>
#include <sys/resource.h>
#include <unistd.h>

#include "pc/process/lifecycle.h"

namespace {
// The only file-scope state left of the runtime, because a handler must reach it: the
// sig_atomic_t flags and the wake-up pipe the handlers write, and the Signals installed
// for this process, whose undo stack only the fault handler and std::exit run (every
// wait and pass dispatches through the Signals it was given).
volatile sig_atomic_t g_end = 0;  // the first ending signal recorded
volatile sig_atomic_t g_tstp = 0, g_cont = 0, g_winch = 0;
volatile sig_atomic_t g_any = 0;
int g_pipe[2] = {-1, -1};
Signals* g_installed = nullptr;

// Default action "terminate", catchable, asked for from outside: each ends the program
// the way an interrupt does. (KILL and STOP can't be caught; PIPE and XFSZ are ignored.)
constexpr int ENDING_SIGNALS[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2,
                                  SIGPROF, SIGVTALRM, SIGXCPU, SIGIO,   SIGPWR,  SIGSTKFLT};
// Raised by a fault of the program itself: the handler can't wait for the main loop.
constexpr int FAULT_SIGNALS[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};

void signals_wake(int sig) {
    g_any = 1;
    char byte = char(sig);
    if (g_pipe[1] >= 0) (void)!::write(g_pipe[1], &byte, 1);  // full pipe: already awake
}

void signals_handler(int sig) {
    int saved_errno = errno;
    switch (sig) {
    case SIGTSTP: g_tstp = 1; break;
    case SIGCONT: g_cont = 1; break;
    case SIGWINCH: g_winch = 1; break;
    default:
        if (!g_end) g_end = sig;
        break;
    }
    signals_wake(sig);
    errno = saved_errno;
}

void signals_set(int sig, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked read or write returns to see the signal
    sigaction(sig, &action, nullptr);
}

[[noreturn]] void signals_die(int sig) {
    signals_set(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(128 + sig);
}

// The program is going down anyway: the terminal is given back first, once.
void signals_fault_handler(int sig) {
    static volatile sig_atomic_t in_fault = 0;
    if (!in_fault) {
        in_fault = 1;
        if (g_installed) g_installed->undo().run_exit();
    }
    signals_die(sig);
}

bool signals_take(volatile sig_atomic_t& flag) {
    if (!flag) return false;
    flag = 0;
    return true;
}

void signals_drain() {
    char bytes[64];
    while (g_pipe[0] >= 0 && ::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
}

void signals_run_exit_at_exit() {
    if (g_installed) g_installed->undo().run_exit();
}
}  // namespace

Signals::~Signals() {
    if (g_installed == this) g_installed = nullptr;
}

void Signals::install() {
    if (g_installed) return;
    g_installed = this;
    std::atexit(signals_run_exit_at_exit);
    if (pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0) g_pipe[0] = g_pipe[1] = -1;
    for (int sig : ENDING_SIGNALS) signals_set(sig, signals_handler);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) signals_set(sig, signals_handler);
    for (int sig : {SIGTSTP, SIGCONT, SIGWINCH}) signals_set(sig, signals_handler);
    for (int sig : FAULT_SIGNALS) {
        // A sanitizer's own fault report comes first where one is installed.
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) signals_set(sig, signals_fault_handler);
    }
    for (int sig : {SIGPIPE, SIGXFSZ}) signals_set(sig, SIG_IGN);
}

void Signals::end(int sig) {
    ending_ = true;
    undo_.run_exit();
    // Asked for from outside (Ctrl-\ too): an end, not a fault, so no core file.
    struct rlimit no_core {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    signals_die(sig);
}

bool Signals::end_due() const { return g_end && !hold_exit_ && !ending_ && g_installed == this; }

void Signals::stop() {
    undo_.run_stop();
    // Stop the way the shell expects (default action), then take the terminal again.
    signals_set(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);
    signals_set(SIGTSTP, signals_handler);
    g_cont = 0;
    undo_.run_continue();
}

void Signals::hold_exit(bool hold) {
    hold_exit_ = hold;
    if (!hold && g_end) {
        g_any = 1;
        dispatch();
    }
}

int Signals::ending() const { return ending_ ? int(g_end) : 0; }

void Signals::dispatch_end() {
    // While exits are held the signal stays recorded until hold_exit(false).
    if (end_due()) end(g_end);
}

void Signals::dispatch() {
    if (!pending() || dispatching_ || ending_) return;
    dispatching_ = true;
    g_any = 0;
    signals_drain();
    dispatch_end();
    if (signals_take(g_tstp)) stop();
    if (signals_take(g_cont)) undo_.run_continue();  // stopped from outside (SIGSTOP)
    if (signals_take(g_winch) && resize_) resize_();
    dispatching_ = false;
}

int Signals::fd() const { return g_installed == this ? g_pipe[0] : -1; }

bool Signals::pending() const { return g_any != 0 && g_installed == this; }
