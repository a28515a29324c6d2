// A piece of kordix run in a forked child, since the menu may end the program: the
// child sends back the screen model at every key it reads and at its end, with the
// run settings and the exit status, so the parent can check them.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "pc/dos/clock.h"
#include "pc/term/video.h"
#include "renumber/kordix.h"
#include "tests/support/script_keys.h"

struct KordixShot {
    char cells[VIDEO_ROWS][VIDEO_COLS];
    int cursor_row, cursor_col;
    unsigned bells;
    int64_t ms;  // the fake clock's time since the keys' start
    char source_name[kordix::NAME_BUF_SIZE], backup_name[kordix::NAME_BUF_SIZE];
    int16_t start_value, increment;
    bool keep_blocking;

    // A row without its trailing blanks.
    std::string row(int r) const {
        std::string text(cells[r], VIDEO_COLS);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    // n cells of a row from col on.
    std::string at(int r, int col, int n) const { return std::string(cells[r] + col, size_t(n)); }
};

struct KordixForked {
    int status = -1;        // exit status; -1 when the piece returned
    std::vector<KordixShot> keys;  // the screen as each key was taken
    KordixShot end{};       // the screen at the end
};

namespace kordix_fork_detail {
inline int g_fd = -1;
inline int64_t g_start = 0;
inline const kordix::Settings* g_settings = nullptr;

inline void send() {
    KordixShot s{};
    const VideoScreen& v = video_screen();
    for (int r = 0; r < VIDEO_ROWS; ++r)
        for (int c = 0; c < VIDEO_COLS; ++c) s.cells[r][c] = char(v.cells[r][c].ch);
    s.cursor_row = v.cursor_row;
    s.cursor_col = v.cursor_col;
    s.bells = video_bell_count();
    s.ms = clock_now_ms() - g_start;
    std::memcpy(s.source_name, g_settings->source_name, sizeof s.source_name);
    std::memcpy(s.backup_name, g_settings->backup_name, sizeof s.backup_name);
    s.start_value = g_settings->start_value;
    s.increment = g_settings->increment;
    s.keep_blocking = g_settings->keep_blocking;
    ssize_t ignored = ::write(g_fd, &s, sizeof s);
    (void)ignored;
}
inline void at_exit() {
    char tag = 'E';
    ssize_t ignored = ::write(g_fd, &tag, 1);
    (void)ignored;
    send();
}
}  // namespace kordix_fork_detail

// Runs body in a child with the given scripted keys (the parent's, copied by the fork);
// the shots carry the child's settings as body leaves them.
inline KordixForked run_forked(ScriptKeys& keys, const kordix::Settings& settings, const std::function<void()>& body) {
    namespace d = kordix_fork_detail;
    int pipe_fd[2];
    if (pipe(pipe_fd) != 0) return {};
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(pipe_fd[0]);
        d::g_fd = pipe_fd[1];
        d::g_start = keys.start;
        d::g_settings = &settings;
        keys.on_read = [](uint16_t) {
            char tag = 'K';
            ssize_t ignored = ::write(d::g_fd, &tag, 1);
            (void)ignored;
            d::send();
        };
        std::atexit(d::at_exit);
        body();
        char tag = 'R';
        ssize_t ignored = ::write(d::g_fd, &tag, 1);
        (void)ignored;
        d::send();
        _exit(0);
    }
    close(pipe_fd[1]);
    KordixForked result;
    std::string bytes;
    char buf[65536];
    for (ssize_t n; (n = read(pipe_fd[0], buf, sizeof buf)) > 0;) bytes.append(buf, size_t(n));
    close(pipe_fd[0]);
    int raw = 0;
    waitpid(pid, &raw, 0);
    bool returned = false;
    for (size_t pos = 0; pos + 1 + sizeof(KordixShot) <= bytes.size(); pos += 1 + sizeof(KordixShot)) {
        KordixShot shot;
        std::memcpy(&shot, bytes.data() + pos + 1, sizeof shot);
        if (bytes[pos] == 'K')
            result.keys.push_back(shot);
        else
            result.end = shot, returned = bytes[pos] == 'R';
    }
    result.status = returned ? -1 : WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return result;
}
