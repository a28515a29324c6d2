// One signal ignored for a scope: SIGPIPE as the start routine's signal setup leaves it
// for the whole program, so a reader that went away gives a write error.
#pragma once
#include <csignal>

class IgnoredSignal {
public:
    explicit IgnoredSignal(int sig) : sig_(sig), old_(std::signal(sig, SIG_IGN)) {}
    ~IgnoredSignal() { std::signal(sig_, old_); }
    IgnoredSignal(const IgnoredSignal&) = delete;
    IgnoredSignal& operator=(const IgnoredSignal&) = delete;

private:
    int sig_;
    void (*old_)(int);
};
