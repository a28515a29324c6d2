#include "pc/devices/serial_stty.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "pc/devices/device_wait.h"
#include "pc/process/io.h"

extern char** environ;

namespace {

std::vector<std::string> stty_words(const std::string& text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

// The first line of what stty said, as it said it (without the line end).
std::string first_line(const std::string& text) {
    size_t end = text.find('\n');
    return text.substr(0, end == std::string::npos ? text.size() : end);
}

}  // namespace

bool serial_run_stty(int fd, const std::string& words_text, std::string& message) {
    std::vector<std::string> words = stty_words(words_text);
    if (words.empty()) return true;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("stty"));
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    int err_pipe[2];
    if (pipe2(err_pipe, O_CLOEXEC) != 0) {
        message = std::string("stty: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    pid_t pid = -1;
    int spawn_err = posix_spawnp(&pid, "stty", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(err_pipe[1]);
    if (spawn_err != 0) {
        ::close(err_pipe[0]);
        message = std::string("stty: ") + std::strerror(spawn_err);
        return false;
    }

    // Its message, bounded: only the first line is wanted. The wait watches the
    // signals, so an interrupt still ends the program.
    std::string said;
    for (;;) {
        DeviceReady ready = device_wait(err_pipe[0], POLLIN, -1, 0);
        if (!ready.revents) continue;
        char chunk[512];
        ssize_t n = ::read(err_pipe[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (said.size() < 4096) said.append(chunk, size_t(n));
    }
    ::close(err_pipe[0]);
    Result<int> status = io_wait_child(pid);
    if (status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) return true;
    message = first_line(said);
    if (message.empty()) message = "stty refused the settings";
    return false;
}
