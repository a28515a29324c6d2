// The console streams, standard output (1) and standard error (2). When a stream is
// the terminal its text lands on the screen model at the cursor, as DOS wrote it:
// line end to column 0 of the next row, CR to column 0, tab to the next multiple of 8,
// backspace one column back, BEL the bell, scrolling below row 24. A redirected
// stream gets exactly the bytes written.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <utility>

class Display;
class Keyboard;
class Signals;
class Tty;
class Video;

class Console {
public:
    // The keyboard is the console's too (pc/term/console_input); the writes to a stream
    // watch signals. screen, when given, is asked whether streams 1 and 2 count as the
    // screen without a terminal (a test looks at the text's effect on the model).
    Console(Video& video, Display& display, Tty& tty, Keyboard& keys, Signals& signals,
            std::function<bool()> screen = {})
        : video_(video), display_(display), tty_(tty), keys_(keys), signals_(signals), screen_(std::move(screen)) {}
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    void write(int fd, const char* bytes, size_t n);
    void puts(int fd, const char* text);
    // Formatted console text; the format is always one of the program's fixed texts.
    void printf(int fd, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // Standard error as a log: when it is neither the screen nor a terminal (a file, a
    // pipe; or any stream in a run with --no-screen), each line written there from now
    // on begins with prefix ("kordix: part.nc: "), so a loop's log says what each line
    // is about. A line left open is ended before standard output writes when both
    // streams are the same file, so the two never share a line. end_log() ends an open
    // line and the prefixing (the program's end).
    void log_lines(const std::string& prefix);
    void end_log();

    // Standard output carries data (a program written there): from now on console text
    // meant for it goes to standard error instead.
    void keep_stdout() { stdout_kept_ = true; }

    // True when that stream reaches the screen.
    bool is_screen(int fd) const;

    // The stream whose text lands on the screen (1, else 2); -1 when neither does.
    int screen_fd() const;

    Video& video() { return video_; }
    Keyboard& keys() { return keys_; }

private:
    void to_model(const char* bytes, size_t n);
    void log_write(const char* bytes, size_t n);
    bool same_terminal(int fd) const;

    // Standard error as a log (log_lines).
    struct LogLines {
        bool on = false;
        std::string prefix;
        bool open = false;  // a line begun and not yet ended
    };

    Video& video_;
    Display& display_;
    Tty& tty_;
    Keyboard& keys_;
    Signals& signals_;
    const std::function<bool()> screen_;
    bool stdout_kept_ = false;  // standard output carries data
    LogLines log_;
};
