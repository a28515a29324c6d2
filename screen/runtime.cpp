#include "screen/runtime.h"

#include <cerrno>
#include <unistd.h>
#include <utility>

#include "pc/input/keyboard.h"

Runtime::Runtime(RuntimeOptions options)
    : program(options.program.empty() ? std::string(program_invocation_short_name) : std::move(options.program)),
      clock(options.clock),
      end(options.end ? *options.end : exit_process_) {
    // Input ran out while a key was awaited (a program may say more in its own).
    keyboard_set_end_handler([this] {
        undo.run_exit();
        std::string text = program + ": end of input while waiting for a key\n";
        (void)!::write(2, text.data(), text.size());
        end.end(1);
    });
}

Runtime::~Runtime() { keyboard_set_end_handler(nullptr); }
