// A command the devices start (stty on the line, a print command): its standard input
// given, its standard output dropped (it would land on the program's screen), and its
// standard error on a pipe read as it comes, of which the first line is kept as the
// reason of a failure.
#pragma once
#include <string>
#include <sys/types.h>

#include "pc/devices/first_line.h"
#include "pc/process/result.h"

class Command {
public:
    Command() = default;
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;
    ~Command() { close_errors(); }

    // Starts argv[0] (looked up in PATH when it has no '/') with stdin_fd as its
    // standard input; with own_group in a process group of its own, which can then be
    // ended as a whole (a pipeline too) without the program. Without a pipe for its
    // errors they go to /dev/null.
    Result<void> start(char* const argv[], int stdin_fd, bool own_group);
    pid_t pid() const { return pid_; }
    // The process has been reaped (or given up): the pid is no longer its.
    void forget() { pid_ = -1; }

    // Its standard error, non-blocking; -1 once that is closed.
    int errors_fd() const { return err_fd_; }
    // Reads what it has said by now; the pipe is closed once the command closed its end.
    void read_errors();
    void close_errors();
    // The first line it said, without its line end.
    const std::string& first_line() const { return said_.text(); }

private:
    pid_t pid_ = -1;
    int err_fd_ = -1;
    FirstLine said_;
};
