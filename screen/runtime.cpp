#include "screen/runtime.h"

#include <cerrno>
#include <unistd.h>
#include <utility>

Runtime::Runtime(RuntimeOptions options)
    : program(options.program.empty() ? std::string(program_invocation_short_name) : std::move(options.program)),
      clock(options.clock),
      end(options.end ? *options.end : exit_process_),
      tty(signals),
      display(video, tty, undo, program),
      keyboard(tty, signals, options.keys, options.key_fd),
      console(video, display, tty, keyboard, signals, std::move(options.console_screen)),
      windows(video, display, keyboard, std::move(options.window_fails)) {
    // The screen is up to date whenever the program waits for a key; a change of the
    // terminal's size draws it again.
    keyboard.set_before_wait([this] { display.present(); });
    signals.set_resize_action([this] { display.redraw(); });
    // Input ran out while a key was awaited (a program may say more in its own).
    keyboard.set_end_handler([this] {
        undo.run_exit();
        std::string text = program + ": end of input while waiting for a key\n";
        (void)!::write(2, text.data(), text.size());
        end.end(1);
    });
}

Runtime::~Runtime() = default;
