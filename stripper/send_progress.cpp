#include "stripper/send_progress.h"

#include <algorithm>
#include <cstdio>

#include "pc/dos/clock.h"
#include "pc/dos/dosfile.h"
#include "pc/term/display.h"
#include "stripper/veltra.h"

namespace {

std::string minutes_seconds(int64_t seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", (long long)(seconds / 60), (long long)(seconds % 60));
    return text;
}

}  // namespace

std::string progress_text(const ProgressLine& line) {
    char text[96];
    if (line.queued >= 0) {
        std::snprintf(text, sizeof text, "Waiting for the machine: %lld bytes still queued", (long long)line.queued);
        return text;
    }
    if (line.xoff_ms >= 0) return "Machine asked to wait (XOFF) for " + minutes_seconds(line.xoff_ms / 1000);
    std::string out = "Sent " + std::to_string(line.sent) + " bytes";
    if (line.share_percent >= 0) out += "   " + std::to_string(line.share_percent) + "%";
    if (line.seconds_left >= 0) out += "   about " + minutes_seconds(line.seconds_left) + " left";
    return out;
}

void RateMeter::add(int64_t now_ms, uint64_t total) {
    // A sample every so often is enough for a window of seconds.
    if (count_ > 0 && now_ms - when_[(next_ + SAMPLES - 1) % SAMPLES] < WINDOW_MS / SAMPLES) return;
    when_[next_] = now_ms;
    total_[next_] = total;
    next_ = (next_ + 1) % SAMPLES;
    if (count_ < SAMPLES) ++count_;
}

double RateMeter::per_second(int64_t now_ms, uint64_t total) const {
    if (count_ == 0) return -1;
    int oldest = (next_ + SAMPLES - count_) % SAMPLES;
    int64_t span = now_ms - when_[oldest];
    if (span < 1000 || total < total_[oldest]) return -1;
    return double(total - total_[oldest]) * 1000.0 / double(span);
}

void SendProgress::status(const SerialStatus& now) {
    if (!window_) return;  // nothing shows the rate
    int64_t t = clock_now_ms();
    uint64_t taken = source_.position();
    rate_.add(t, taken);
    if (drawn_at_ >= 0 && t - drawn_at_ < REDRAW_MS) return;

    ProgressLine line;
    line.sent = now.written;
    line.queued = now.queued;
    if (now.xoff_since_ms >= 0) line.xoff_ms = t - now.xoff_since_ms;
    int64_t size = source_.size();
    if (size > 0) {
        line.share_percent = int(taken >= uint64_t(size) ? 100 : taken * 100 / uint64_t(size));
        double rate = rate_.per_second(t, taken);
        if (rate > 0) line.seconds_left = int64_t((double(uint64_t(size) - std::min(taken, uint64_t(size))) / rate) + 0.5);
    }
    std::string text = progress_text(line);
    drawn_at_ = t;
    if (text == shown_) return;
    std::string padded = text;
    // The rest of a longer text before is blanked.
    if (padded.size() < shown_.size()) padded.append(shown_.size() - padded.size(), ' ');
    wn_locate(window_, 21, 9);
    wn_printf(window_, "%.60s", padded.c_str());
    shown_ = text;
    display_present();
}

void SendProgress::clear() {
    if (!window_ || shown_.empty()) return;
    wn_locate(window_, 21, 9);
    wn_printf(window_, "%s", msg_blank_line);
    shown_.clear();
    display_present();
}
