/*
 * Splits a byte stream into programs and hands each to a Keeper: begin(), then its number and
 * bytes, then whole(). take() walks the bytes through the states and gathers them into line_;
 * end_line() looks there for an O number, starts a new program if splitting calls for it, and
 * passes the line on. A line can be held back between two calls of take(), so flush() has to come
 * before a program is given up.
 */
#include "stripper/receive_stream.h"

namespace veltra {

namespace {

constexpr char NUL = 0x00, DEL = 0x7F, EOT = 0x04, CTRL_Z = 0x1A, DC2 = 0x12;
// A line is looked at for its O number only at its start; a longer one goes on whole.
constexpr size_t LINE_MAX = 256;

bool is_leader(char c) {
    return c == NUL || c == DEL || c == DC2 || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// "O1234" (or ISO's ":1234") at the start of a block: the program's number.
std::string onumber_of(const std::string& line) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || (line[i] != 'O' && line[i] != 'o' && line[i] != ':')) return "";
    // At most nine digits are taken: "O1234 (PART)" gives "O1234" and ":12" gives "O12". A letter
    // without a digit gives "".
    size_t d = i + 1, e = d;
    while (e < line.size() && e - d < 9 && line[e] >= '0' && line[e] <= '9') ++e;
    if (e == d) return "";
    return "O" + line.substr(d, e - d);
}

}  // namespace

Result<void> ReceiveStream::start() {
    state_ = State::InProgram;
    percents_ = 0;
    has_onumber_ = false;
    line_.clear();
    line_end_.clear();
    return keeper_.begin();
}

Result<void> ReceiveStream::end_line() {
    if (line_.empty()) return {};
    if (line_end_.empty() && line_.back() == '\n')
        line_end_ = line_.size() >= 2 && line_[line_.size() - 2] == '\r' ? "\r\n" : "\n";
    std::string number = onumber_of(line_);
    if (!number.empty()) {
        // Only between the opening and the closing '%' does a further number split: O2 after O1
        // ends O1's program and begins one for O2. The same string serves as the closing line of
        // the first and the opening line of the next.
        if (has_onumber_ && split_ && percents_ == 1) {
            // The next O program of one punching: the one before is whole.
            std::string close = "%" + (line_end_.empty() ? std::string("\r\n") : line_end_);
            if (Result<void> done = keeper_.bytes(close.data(), close.size()); !done) return done;
            if (Result<void> done = keeper_.whole(); !done) return done;
            if (Result<void> done = keeper_.begin(); !done) return done;
            if (Result<void> done = keeper_.bytes(close.data(), close.size()); !done) return done;
            has_onumber_ = false;
        }
        if (!has_onumber_) keeper_.onumber(number);
        has_onumber_ = true;
    }
    std::string line;
    // line_ is emptied before the keeper gets the bytes, so that a failure there can't make a
    // later flush() send them twice.
    line.swap(line_);
    return keeper_.bytes(line.data(), line.size());
}

Result<void> ReceiveStream::flush() { return end_line(); }

Result<void> ReceiveStream::take(const char* data, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        char c = data[i];
        if (state_ == State::MachineEnded) return {};
        if (c == EOT || c == CTRL_Z) {
            if (Result<void> done = end_line(); !done) return done;
            // Inside a program it stays cut short; the caller keeps it as such.
            cut_short_ = state_ == State::InProgram;
            state_ = State::MachineEnded;
            return {};
        }
        if (state_ == State::Between) {
            if (is_leader(c)) continue;
            if (Result<void> done = start(); !done) return done;
        }
        line_ += c;
        if (c == '%' && ++percents_ == 2) {
            if (Result<void> done = end_line(); !done) return done;
            // The line end is added at once rather than waited for; the punched one then arrives
            // in Between and is dropped as leader.
            std::string end = line_end_.empty() ? std::string("\r\n") : line_end_;
            if (Result<void> done = keeper_.bytes(end.data(), end.size()); !done) return done;
            if (Result<void> done = keeper_.whole(); !done) return done;
            state_ = State::Between;
            continue;
        }
        if (c == '\n' || line_.size() >= LINE_MAX) {
            if (Result<void> done = end_line(); !done) return done;
        }
    }
    return {};
}

}  // namespace veltra
