// The one runtime value of a process: every part of the platform that holds state for
// the whole run, made once in start_program and passed down by reference. Fakes enter
// through the options (a test's keys, clock, end of the process), never as globals.
#pragma once
#include <string>

#include "pc/devices/printer.h"
#include "pc/devices/serial.h"
#include "pc/dos/clock.h"
#include "pc/process/lifecycle.h"
#include "pc/process/process_end.h"
#include "pc/process/signals.h"

struct wcb;

// veltra's part: its main window, open from start-up to the end, and the background
// colour of its own windows (1 blue, 0 on a monochrome screen).
struct VeltraWindows {
    wcb* main_window = nullptr;
    int blue = 1;
};

struct RuntimeOptions {
    std::string program;          // the program's name, for its messages ("kordix")
    ProcessEnd* end = nullptr;    // nullptr: the process ends (std::exit)
    ClockSource* clock = nullptr; // nullptr: the real clock
};

class Runtime {
public:
    explicit Runtime(RuntimeOptions options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    const std::string program;
    UndoStack undo;
    Signals signals{undo};
    Clock clock;
    ProcessEnd& end;
    VeltraWindows veltra;
    // The devices: the serial line (COM1) and the printer (LPT1).
    SerialPort serial{undo};
    Printer printer{undo};

private:
    ExitProcess exit_process_;
};
