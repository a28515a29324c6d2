// The progress of a send on row 21 of the main window, under the "moment" line: bytes
// that have gone out (handed to the line less what its driver still holds), their
// share of the program and the time left; a stop by the machine, a line that takes no
// byte, or the bytes still queued at the end. Redrawn at most four times a second; the
// row is one short text, so an update is a few dozen bytes of terminal output.
#pragma once
#include <cstdint>
#include <string>

#include "pc/devices/serial.h"
#include "window/window.h"

class Clock;
class DosReader;

namespace veltra {

// "M:SS" for a count of seconds.
std::string minutes_seconds(int64_t seconds);

// The row's text. share_percent < 0: the program's size is unknown; seconds_left < 0:
// no rate yet. xoff_ms >= 0: the machine has asked to wait for that long; stalled_ms
// >= 0: the line has taken no byte for that long; queued >= 0: the last byte is
// written and that many still sit in the driver.
struct ProgressLine {
    uint64_t sent = 0;
    int share_percent = -1;
    int64_t seconds_left = -1;
    int64_t xoff_ms = -1;
    int64_t queued = -1;
    int64_t stalled_ms = -1;
};
std::string progress_text(const ProgressLine& line);

// The line's rate, steady: the bytes gone out over the whole send, counted from when
// the line first pushed back (until then the driver's buffers were filling, faster
// than the line goes).
class SendRate {
public:
    void add(int64_t now_ms, uint64_t out, bool pushed_back);
    // Bytes a second; -1 while the count spans under a second.
    double per_second(int64_t now_ms, uint64_t out) const;

private:
    int64_t from_ms_ = -1;
    uint64_t from_out_ = 0;
    bool from_push_ = false;
};

class SendProgress : public SerialObserver {
public:
    // The source gives the share of the program made so far; window null (no
    // terminal): nothing is drawn. The rate and the redraws go by clock.
    SendProgress(const Clock& clock, wcb* window, const DosReader& source)
        : clock_(clock), window_(window), source_(source) {}
    void status(const SerialStatus& now) override;
    // Blanks the row (before the report).
    void clear();

    // A line that takes no byte for this long says so.
    static constexpr int64_t STALLED_MS = 2000;

private:
    static constexpr int64_t REDRAW_MS = 250;
    const Clock& clock_;
    wcb* window_;
    const DosReader& source_;
    SendRate rate_;
    uint64_t last_out_ = 0;
    int64_t last_move_ms_ = -1;
    int64_t drawn_at_ = -1;
    std::string shown_;
};

}  // namespace veltra
