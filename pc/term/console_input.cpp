// Typed keys echoed on the console. Scripted keys are echoed here; a line the terminal
// edited and echoed itself is only told to the screen model.
#include "pc/term/console_input.h"

#include <cstring>
#include <string>

#include "pc/term/console.h"
#include "pc/input/keyboard.h"

namespace {
void echo_on_screen(const std::string& text) {
    int fd = console_screen_fd();
    if (fd >= 0 && !text.empty()) console_write(fd, text.data(), text.size());
}

// A line from scripted keys, edited as the console would: Backspace takes back one.
bool read_line_keys(std::string& line, size_t limit) {
    bool any = false;
    while (keyboard_wait(-1)) {
        any = true;
        uint8_t c = uint8_t(keyboard_read_word());
        if (c == '\r') {
            echo_on_screen("\r\n");
            return true;
        }
        if (c == 8) {
            if (!line.empty()) {
                line.pop_back();
                echo_on_screen("\b \b");
            }
        } else if (c != 0 && line.size() < limit) {
            line += char(c);
            echo_on_screen(std::string(1, char(c)));
        }
    }
    return any;
}
}  // namespace

int console_getche() {
    bool half = keyboard_scan_pending();
    int c = keyboard_getch();
    if (!half && c != 0) {
        char ch = char(c);
        console_write(1, &ch, 1);
    }
    return c;
}

bool console_read_line(char* buffer, int size) {
    if (size <= 0) return false;
    size_t limit = size_t(size - 1);
    std::string line;
    bool got;
    switch (keyboard_begin_line()) {
    case KeyboardLineSource::keys: got = read_line_keys(line, limit); break;
    case KeyboardLineSource::terminal:
        got = keyboard_read_raw_line(line);
        // The line takes at most size - 1 characters: the screen keeps only those, and
        // the redraw takes back what the terminal echoed beyond them.
        if (line.size() > limit) line.resize(limit);
        if (got) console_terminal_echoed(line + "\r\n");
        break;
    default: got = keyboard_read_raw_line(line); break;
    }
    if (line.size() > limit) line.resize(limit);
    std::memcpy(buffer, line.c_str(), line.size() + 1);
    return got;
}
