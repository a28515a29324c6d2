// The process room: the lifecycle stack and the order its actions run in, signals that
// end the program from inside a blocked write (after the actions, with the signal's
// own death and no core), the held end of a pass, closed standard streams. Each case
// that ends a process runs in a forked child.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pc/process/io.h"
#include "pc/process/lifecycle.h"
#include "pc/process/signals.h"

namespace {

std::string g_trace;
// The child's stack and signals, as a runtime holds them.
UndoStack g_undo;
Signals g_signals{g_undo};
void exit_c() { g_trace += "exit-c "; }

// A part that pushes its action each time it is used has it run once.
TEST(Lifecycle, EndAndStopUndoNewestFirstContinueRetakesOldestFirst) {
    // Run in a child: the actions stay on the stack for the rest of the process.
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t child = fork();
    if (child == 0) {
        g_undo.push({[] { g_trace += "exit-a "; }, [] { g_trace += "stop-a "; }, [] { g_trace += "cont-a "; }});
        g_undo.push({[] { g_trace += "exit-b "; }, nullptr, [] { g_trace += "cont-b "; }});
        g_undo.push_once(undo_key(exit_c), {exit_c});
        g_undo.push_once(undo_key(exit_c), {exit_c});
        g_undo.run_stop();
        g_undo.run_continue();
        g_undo.run_exit();
        (void)!write(out[1], g_trace.data(), g_trace.size());
        _exit(0);
    }
    close(out[1]);
    char buf[256] = "";
    ssize_t n = read(out[0], buf, sizeof buf - 1);
    close(out[0]);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(std::string(buf, size_t(n > 0 ? n : 0)), "stop-a cont-a cont-b exit-c exit-b exit-a ");
}

struct Death {
    int signal = 0;      // the signal it died of, 0 when it exited
    int status = -1;     // its exit status when it exited
    bool core = false;
    std::string said;    // what the body and the exit actions wrote
};

int g_said = -1;  // in the child: the pipe to the parent
void say(const char* text) { (void)!write(g_said, text, std::strlen(text)); }

// Runs body in a child whose exit action writes "restored" to a pipe.
template <class Body>
Death in_child(Body body) {
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        g_said = out[1];
        g_undo.push({[] { say("restored"); }, nullptr, nullptr});
        g_signals.install();
        body();
        _exit(0);
    }
    close(out[1]);
    Death d;
    char buf[64];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) d.said.append(buf, size_t(n));
    close(out[0]);
    int raw = 0;
    waitpid(child, &raw, 0);
    if (WIFSIGNALED(raw)) {
        d.signal = WTERMSIG(raw);
        d.core = WCOREDUMP(raw);
    } else if (WIFEXITED(raw)) {
        d.status = WEXITSTATUS(raw);
    }
    return d;
}

// Every way out runs the undo stack once: a plain std::exit, a fault of the program, a
// signal from outside, and an end that runs the stack itself before exiting.
TEST(Signals, EveryWayOutRunsTheUndoStackOnce) {
    struct Case {
        const char* what;
        void (*body)();
        int signal;  // 0: exited
        int status;
    } cases[] = {
        {"std::exit", [] { std::exit(3); }, 0, 3},
        {"a fault",
         [] {
             rlimit no_core{0, 0};
             setrlimit(RLIMIT_CORE, &no_core);
             raise(SIGILL);
         },
         SIGILL, -1},
        {"an ending signal",
         [] {
             raise(SIGTERM);
             g_signals.dispatch();
         },
         SIGTERM, -1},
        {"the stack, then std::exit",
         [] {
             g_undo.run_exit();
             std::exit(4);
         },
         0, 4},
    };
    for (const Case& c : cases) {
        std::fflush(nullptr);
        Death d = in_child(c.body);
        EXPECT_EQ(d.signal, c.signal) << c.what;
        EXPECT_EQ(d.status, c.status) << c.what;
        EXPECT_EQ(d.said, "restored") << c.what;
    }
}

TEST(Signals, EveryEndingSignalEndsABlockedWriteAfterTheExitActions) {
    // A non-blocking pipe (a FIFO target) and a blocking one (standard output).
    for (int flags : {O_NONBLOCK, 0}) {
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM}) {
            static int s, f;
            s = sig;
            f = flags;
            Death d = in_child([] {
                // A pipe nobody reads: the write blocks once it is full, until the signal.
                int p[2];
                if (pipe2(p, f) != 0) _exit(2);
                static char block[1 << 16];
                pid_t self = getpid();
                if (fork() == 0) {
                    usleep(100 * 1000);
                    kill(self, s);
                    _exit(0);
                }
                for (;;) (void)io_write_all(g_signals, p[1], block, sizeof block);
            });
            EXPECT_EQ(d.signal, sig) << strsignal(sig);
            EXPECT_FALSE(d.core) << strsignal(sig);
            EXPECT_EQ(d.said, "restored") << strsignal(sig);
        }
    }
}

TEST(Signals, AHeldEndWaitsForTheReleaseQuitToo) {
    Death d = in_child([] {
        g_signals.hold_exit(true);
        raise(SIGQUIT);
        g_signals.dispatch();
        (void)io_wait(g_signals, -1, 0, 10);
        say("finished ");  // still alive: the pass finishes, then the release ends it
        g_signals.hold_exit(false);
        _exit(0);
    });
    EXPECT_EQ(d.signal, SIGQUIT);
    EXPECT_EQ(d.said, "finished restored");
}

TEST(Signals, AWritePastTheFileSizeLimitFailsAsAWrite) {
    Death d = in_child([] {
        rlimit small{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &small);
        char name[] = "/tmp/process-test-XXXXXX";
        int fd = mkstemp(name);
        unlink(name);
        static char block[8192];
        _exit(io_write_all(g_signals, fd, block, sizeof block).error() == EFBIG ? 7 : 1);
    });
    EXPECT_EQ(d.signal, 0);  // not SIGXFSZ
    EXPECT_EQ(d.status, 7);
}

TEST(IoOpenStdStreams, AClosedStandardStreamIsOpenedOnDevNull) {
    pid_t child = fork();
    if (child == 0) {
        close(0);
        close(2);
        io_open_std_streams();
        struct stat null_st {}, st0 {}, st2 {};
        stat("/dev/null", &null_st);
        bool ok = fstat(0, &st0) == 0 && fstat(2, &st2) == 0 && st0.st_rdev == null_st.st_rdev &&
                  st2.st_rdev == null_st.st_rdev && (fcntl(0, F_GETFL) & O_ACCMODE) == O_RDONLY &&
                  (fcntl(2, F_GETFL) & O_ACCMODE) == O_WRONLY;
        // The next descriptor is a new one, not a standard stream.
        int next = open("/dev/null", O_RDONLY);
        _exit(ok && next > 2 ? 0 : 1);
    }
    int raw = 0;
    waitpid(child, &raw, 0);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
}

}  // namespace

// Each failure comes back with its own errno, whatever errno holds afterwards.
TEST(Io, FailuresCarryTheirErrno) {
    int null_fd = ::open("/dev/null", O_WRONLY);
    ASSERT_GE(null_fd, 0);
    struct Case {
        const char* what;
        std::function<int()> call;  // the failure's errno
        int expected;
    } cases[] = {
        {"open of a missing file",
         [] { return io_open("/nonexistent/io-test", O_RDONLY, 0, IoAfterOpen::Blocking).error(); }, ENOENT},
        {"read of a write-only descriptor", [&] {
             char c;
             return io_read(g_signals, null_fd, &c, 1).error();
         }, EBADF},
        {"write to a closed descriptor", [] { return io_write_all(g_signals, 987, "x", 1).error(); }, EBADF},
        {"wait for a process that is no child", [] { return io_wait_child(g_signals, 1).error(); }, ECHILD},
        {"close after a failure", [] {
             int fd = ::open("/dev/null", O_RDONLY);
             Result<int> r = io_close_failed(fd, ENOSPC);
             errno = 0;
             return r.error();
         }, ENOSPC},
    };
    for (const Case& c : cases) EXPECT_EQ(c.call(), c.expected) << c.what;
    ::close(null_fd);
}

TEST(Io, AWaitTellsReadyFromTimedOut) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    Result<IoWait> quiet = io_wait(g_signals, p[0], POLLIN, 10);
    ASSERT_TRUE(quiet.ok());
    EXPECT_EQ(*quiet, IoWait::TimedOut);
    ASSERT_EQ(write(p[1], "x", 1), 1);
    Result<IoWait> ready = io_wait(g_signals, p[0], POLLIN, 1000);
    ASSERT_TRUE(ready.ok());
    EXPECT_EQ(*ready, IoWait::Ready);
    close(p[0]);
    close(p[1]);
}
