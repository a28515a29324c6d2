// The progress of a send on row 21 of the main window, under the "moment" line: bytes
// sent, the share of the source read when its size is known and the time left from
// the rate of the last seconds; a stop by the machine, or the bytes still queued at
// the end. Redrawn at most four times a second; the row is one short text, so an
// update is a few dozen bytes of terminal output.
#pragma once
#include <cstdint>
#include <string>

#include "pc/devices/serial.h"
#include "window/window.h"

class DosReader;

// The row's text. share_percent < 0: the source's size is unknown; seconds_left < 0:
// no rate yet. xoff_ms >= 0: the machine has asked to wait for that long; queued >= 0:
// the last byte is written and that many still sit in the driver.
struct ProgressLine {
    uint64_t sent = 0;
    int share_percent = -1;
    int64_t seconds_left = -1;
    int64_t xoff_ms = -1;
    int64_t queued = -1;
};
std::string progress_text(const ProgressLine& line);

// Bytes per second over a sliding window of the last seconds.
class RateMeter {
public:
    void add(int64_t now_ms, uint64_t total);
    // The rate from the oldest sample kept to now; -1 while they span under a second.
    double per_second(int64_t now_ms, uint64_t total) const;

private:
    static constexpr int SAMPLES = 8;
    static constexpr int64_t WINDOW_MS = 5000;
    int64_t when_[SAMPLES] = {};
    uint64_t total_[SAMPLES] = {};
    int count_ = 0, next_ = 0;
};

class SendProgress : public SerialObserver {
public:
    // The source gives the share read; window null (no terminal): nothing is drawn.
    SendProgress(wcb* window, const DosReader& source) : window_(window), source_(source) {}
    void status(const SerialStatus& now) override;
    // Blanks the row (before the report).
    void clear();

private:
    static constexpr int64_t REDRAW_MS = 250;
    wcb* window_;
    const DosReader& source_;
    RateMeter rate_;
    int64_t drawn_at_ = -1;
    std::string shown_;
};
