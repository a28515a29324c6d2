// kordix in a forked child, started as main() starts it: in a given directory, with no
// terminal, no standard input, and its two output streams caught in files.
#pragma once
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "renumber/kordix.h"
#include "screen/start.h"
#include "tests/support/temp_files.h"

struct KordixChild {
    int status = -1;  // exit status, or 128 + signal
    std::string out, err;
};

inline KordixChild run_kordix(const std::string& dir, std::vector<std::string> args) {
    std::fflush(nullptr);  // nothing of ours may be written twice
    pid_t pid = fork();
    if (pid == 0) {
        setsid();  // no controlling terminal: the display stays off
        if (chdir(dir.c_str()) != 0) _exit(99);
        int in = open("/dev/null", O_RDONLY);
        int out = open((dir + "/.stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open((dir + "/.stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        args.insert(args.begin(), "kordix");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        start_program(int(args.size()), argv.data(), kordix_main);
    }
    KordixChild child;
    int raw = 0;
    waitpid(pid, &raw, 0);
    child.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    child.out = read_file(dir + "/.stdout");
    child.err = read_file(dir + "/.stderr");
    unlink((dir + "/.stdout").c_str());
    unlink((dir + "/.stderr").c_str());
    return child;
}
