// Runs a command and writes its peak resident size in KiB (getrusage of the child)
// to REPORT. Standard input, output and error are the caller's, the exit status the
// command's. A small program, so the size it
// had before the exec (which the kernel counts too) stays below the command's.
//
//   peak_rss REPORT CMD [ARG...]
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: peak_rss REPORT CMD [ARG...]\n", stderr);
        return 2;
    }
    pid_t pid = vfork();
    if (pid < 0) {
        std::perror("vfork");
        return 2;
    }
    if (pid == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) < 0) {
        std::perror("wait4");
        return 2;
    }
    std::FILE* report = std::fopen(argv[1], "w");
    if (!report || std::fprintf(report, "%ld\n", usage.ru_maxrss) < 0 || std::fclose(report) != 0) {
        std::perror(argv[1]);
        return 2;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}
