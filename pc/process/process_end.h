// The end of the process, after every way out has run the undo stack: the product's
// ends the process with the status; a test's turns the end into an exception, so the
// paths that end the program run in-process.
#pragma once

struct ProcessEnd {
    virtual ~ProcessEnd() = default;
    [[noreturn]] virtual void end(int status) = 0;
};

struct ExitProcess : ProcessEnd {
    [[noreturn]] void end(int status) override;
};
