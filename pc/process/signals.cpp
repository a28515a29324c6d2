// Signal handlers only set a flag and write a byte to a pipe (both safe in a handler);
// signals_dispatch() does the real work from the main loop.
#include "pc/process/signals.h"

#include <cerrno>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

#include "pc/term/display.h"

namespace {
volatile sig_atomic_t g_int = 0, g_term = 0, g_hup = 0, g_tstp = 0, g_cont = 0, g_winch = 0;
volatile sig_atomic_t g_any = 0;
int g_pipe[2] = {-1, -1};
bool g_installed = false;
bool g_hold_exit = false;

volatile sig_atomic_t* signals_flag(int sig) {
    switch (sig) {
    case SIGINT: return &g_int;
    case SIGTERM: return &g_term;
    case SIGHUP: return &g_hup;
    case SIGTSTP: return &g_tstp;
    case SIGCONT: return &g_cont;
    case SIGWINCH: return &g_winch;
    default: return nullptr;
    }
}

void signals_handler(int sig) {
    int saved_errno = errno;
    if (volatile sig_atomic_t* flag = signals_flag(sig)) *flag = 1;
    g_any = 1;
    char byte = char(sig);
    if (g_pipe[1] >= 0) (void)!::write(g_pipe[1], &byte, 1);  // full pipe: already awake
    errno = saved_errno;
}

void signals_set(int sig, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked key read returns to see the signal
    sigaction(sig, &action, nullptr);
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

[[noreturn]] void signals_end(int sig) {
    display_close();
    signals_set(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(128 + sig);
}

void signals_stop() {
    display_suspend();
    // Stop the way the shell expects (default action), then take the terminal again.
    signals_set(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);
    signals_set(SIGTSTP, signals_handler);
    g_cont = 0;
    display_resume();
}
}  // namespace

void signals_install() {
    if (g_installed) return;
    g_installed = true;
    if (pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0) g_pipe[0] = g_pipe[1] = -1;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH}) signals_set(sig, signals_handler);
}

void signals_hold_exit(bool hold) {
    g_hold_exit = hold;
    if (!hold && (g_int || g_term || g_hup)) {
        g_any = 1;
        signals_dispatch();
    }
}

int signals_fd() { return g_pipe[0]; }

bool signals_pending() { return g_any != 0; }

void signals_dispatch() {
    if (!g_any) return;
    g_any = 0;
    signals_drain();
    // While exits are held their flags stay set until signals_hold_exit(false).
    if (!g_hold_exit) {
        if (signals_take(g_int)) signals_end(SIGINT);
        if (signals_take(g_term)) signals_end(SIGTERM);
        if (signals_take(g_hup)) signals_end(SIGHUP);
    }
    if (signals_take(g_tstp)) signals_stop();
    if (signals_take(g_cont)) display_resume();  // stopped from outside (SIGSTOP)
    if (signals_take(g_winch)) {
        display_invalidate();
        display_present();
    }
}
