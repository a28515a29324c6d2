// Signals. Handlers only record the signal and wake the main loop through a pipe;
// the loops that wait (for keys, for a device, for a command) and the long passes
// between blocks dispatch, which does the work outside the handler. What a stop, a
// continue or the end must put right is not known here: the parts that changed the
// world outside pushed it on the undo stack (lifecycle.h), which the Signals run.
#pragma once
#include <csignal>
#include <functional>

class UndoStack;

class Signals {
public:
    explicit Signals(UndoStack& undo) : undo_(undo) {}
    ~Signals();
    Signals(const Signals&) = delete;
    Signals& operator=(const Signals&) = delete;

    // Installs the handlers for this process (the start routine only): every catchable
    // signal whose default ends the process (INT, TERM, HUP, QUIT, ALRM, USR1, ...) ends
    // the program as an interrupt does; TSTP stops it, CONT and WINCH are acted on; PIPE
    // and XFSZ are ignored, so a write to a reader that went away or past the file size
    // limit fails as a write. A fault (SEGV, ABRT, ...) and a plain std::exit run the
    // undo stack too.
    void install();

    // Acts on recorded signals: an ending signal runs the exit actions and ends the
    // program (status 128 + signal); TSTP runs the stop actions and stops, then the
    // continue actions; CONT from outside runs the continue actions; WINCH the resize action.
    void dispatch();
    // Only the ending signals: for waits inside the drawing of a frame, where a stop or
    // a redraw must wait for the frame to be done.
    void dispatch_end();

    // Read end of the wake-up pipe, for poll(); -1 unless this is the installed Signals.
    int fd() const;
    // Cheap test: any signal recorded and not yet dispatched. A Signals never installed
    // (a test's, a benchmark's) watches nothing: never pending, dispatching does nothing.
    bool pending() const;

    // The signal that is ending the program while its exit actions run; 0 otherwise.
    int ending() const;

    // What a change of the terminal's size calls for (the display's full redraw).
    void set_resize_action(std::function<void()> action) { resize_ = std::move(action); }

    // While held, an ending signal is only recorded: a pass that must not stop half-way
    // (the rewrite of a program) finishes, then releasing the hold ends the program with
    // the signal's status.
    void hold_exit(bool hold);

    UndoStack& undo() { return undo_; }

private:
    bool end_due() const;
    [[noreturn]] void end(int sig);
    void stop();

    UndoStack& undo_;
    std::function<void()> resize_;
    bool hold_exit_ = false;
    bool dispatching_ = false;
    bool ending_ = false;  // the exit actions run: nothing more is dispatched
};

