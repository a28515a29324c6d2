// The one runtime value of a process: every part of the platform that holds state for
// the whole run, made once in start_program and passed down by reference. The lower
// parts get the parts they need as constructor references (Display(Video&, Tty&, ...)),
// so a window handle or the console needs no runtime of its own. Fakes enter through
// the options (a test's keys, clock, end of the process, failing windows), never as
// globals.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "pc/devices/printer.h"
#include "pc/devices/serial.h"
#include "pc/dos/clock.h"
#include "pc/input/keyboard.h"
#include "pc/process/lifecycle.h"
#include "pc/process/process_end.h"
#include "pc/process/signals.h"
#include "pc/process/tty.h"
#include "pc/term/console.h"
#include "pc/term/display.h"
#include "pc/term/video.h"
#include "window/window.h"

// veltra's part: its main window, open from start-up to the end, the background
// colour of its own windows (1 blue, 0 on a monochrome screen), and the lines said on
// standard error once the screen is given back.
struct VeltraWindows {
    wcb* main_window = nullptr;
    int blue = 1;
    std::string kept_line;                // the line of a window left standing at the end
    std::vector<std::string> kept_notes;  // notes of the run, said before it
    std::string log_warning;              // the transfer log that could not be written
};

struct RuntimeOptions {
    std::string program;            // the program's name, for its messages ("kordix")
    ProcessEnd* end = nullptr;      // nullptr: the process ends (std::exit)
    ClockSource* clock = nullptr;   // nullptr: the real clock
    KeySource* keys = nullptr;      // a test's scripted keys instead of the terminal's
    int key_fd = -1;                // keys from this descriptor as from piped standard input
    // A test's questions: whether streams 1 and 2 count as the screen without a
    // terminal; whether a window's open fails as if memory had run out.
    std::function<bool()> console_screen;
    std::function<bool()> window_fails;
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
    Tty tty;
    Video video;
    Display display;
    Keyboard keyboard;
    Console console;
    WindowKit windows;
    VeltraWindows veltra;
    // The devices: the serial line (COM1) and the printer (LPT1).
    SerialPort serial{undo, keyboard, clock, signals};
    Printer printer{undo, keyboard, clock, signals};

private:
    ExitProcess exit_process_;
};
