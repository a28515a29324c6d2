/*
 * Runs stty as a child on an already open line to apply the caller's words, and turns its outcome
 * into success or EINVAL with a message. The text is split into arguments, the child's error
 * output is read to its end, and only then is its exit status collected.
 */
#include "pc/devices/serial_stty.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/wait.h>
#include <vector>

#include "pc/devices/command.h"
#include "pc/devices/device_wait.h"
#include "pc/process/io.h"

namespace {

// Blanks and tabs separate words, with no quoting; " 9600  cs8 " gives "9600" and "cs8".
std::vector<std::string> stty_words(const std::string& text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

}  // namespace

Result<void> serial_run_stty(Signals& signals, int fd, const std::string& words_text, std::string& message) {
    std::vector<std::string> words = stty_words(words_text);
    if (words.empty()) return {};
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("stty"));
    // These pointers lead into the strings of words, which must stay unchanged until the start.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    Command stty;
    if (Result<void> started = stty.start(argv.data(), fd, false); !started) {
        message = std::string("stty: ") + std::strerror(started.error());
        return Errno(EINVAL);
    }
    // Its message, until it closes its end. The wait watches the signals, so an
    // interrupt still ends the program.
    while (stty.errors_fd() >= 0)
        if (device_wait(signals, stty.errors_fd(), POLLIN, -1, StopKey{}).revents) stty.read_errors();
    Result<int> status = io_wait_child(signals, stty.pid());
    // A failed wait or a death by signal counts as a refusal too.
    if (status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) return {};
    message = stty.first_line();
    if (message.empty()) message = "stty refused the settings";
    return Errno(EINVAL);
}
