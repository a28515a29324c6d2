/*
 * Starts a child process with its standard error on a pipe and gathers what it says without
 * blocking. A new start first drops the previous run's pipe and text, then spawns. Each later
 * read_errors drains what has arrived, and closes the descriptor once the pipe ends.
 */
#include "pc/devices/command.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

Result<void> Command::start(char* const argv[], int stdin_fd, bool own_group) {
    close_errors();
    said_.clear();
    pid_ = -1;
    int err_fds[2] = {-1, -1};
    if (pipe2(err_fds, O_CLOEXEC) != 0) err_fds[0] = err_fds[1] = -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, stdin_fd, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (err_fds[1] >= 0) posix_spawn_file_actions_adddup2(&actions, err_fds[1], 2);
    else posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (own_group) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, argv[0], &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must go, or the pipe would never reach its end after the
    // command exits.
    if (err_fds[1] >= 0) ::close(err_fds[1]);
    // posix_spawnp returns the error number itself, so rc is passed on, not errno.
    if (rc != 0) {
        if (err_fds[0] >= 0) ::close(err_fds[0]);
        return Errno(rc);
    }
    pid_ = pid;
    err_fd_ = err_fds[0];
    // FirstLine::take reads until nothing is left, so a blocking descriptor would hold the caller
    // while the command is quiet.
    if (err_fd_ >= 0) fcntl(err_fd_, F_SETFL, fcntl(err_fd_, F_GETFL) | O_NONBLOCK);
    return {};
}

void Command::read_errors() {
    if (err_fd_ >= 0 && !said_.take(err_fd_)) close_errors();
}

void Command::close_errors() {
    if (err_fd_ >= 0) ::close(err_fd_);
    err_fd_ = -1;
}
