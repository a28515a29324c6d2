/*
 * Turns status reports from the serial line into one row of text in a window. Each report first
 * updates the rate and the time of the last movement; only then does the redraw limit decide
 * whether a new text is made. The text last shown is kept, so an unchanged one draws nothing and a
 * shorter one blanks the old tail. Reported times must come from the same clock as the one given
 * here, since they are subtracted from it.
 */
#include "stripper/send_progress.h"

#include <algorithm>
#include <cstdio>

#include "pc/dos/clock.h"
#include "pc/dos/dosfile.h"
#include "pc/term/display.h"
#include "stripper/veltra.h"

namespace veltra {

// Minutes don't roll over into hours: 125 gives "2:05" and 3725 gives "62:05".
std::string minutes_seconds(int64_t seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", (long long)(seconds / 60), (long long)(seconds % 60));
    return text;
}

std::string progress_text(const ProgressLine& line) {
    char text[96];
    if (line.queued >= 0) {
        std::snprintf(text, sizeof text, "Waiting for the machine: %lld bytes still queued", (long long)line.queued);
        return text;
    }
    if (line.xoff_ms >= 0) return "Machine asked to wait (XOFF) for " + minutes_seconds(line.xoff_ms / 1000);
    if (line.stalled_ms >= 0) return "No byte taken for " + minutes_seconds(line.stalled_ms / 1000);
    std::string out = "Sent " + std::to_string(line.sent) + " bytes";
    if (line.share_percent >= 0) out += "   " + std::to_string(line.share_percent) + "%";
    if (line.seconds_left >= 0) out += "   about " + minutes_seconds(line.seconds_left) + " left";
    return out;
}

// The starting point is set by the first report and moved once, by the first report with
// push-back. If that comes at 1000 ms with 4096 bytes out, 8096 bytes at 5000 ms make 4000 bytes
// in 4 seconds, a rate of 1000.
void SendRate::add(int64_t now_ms, uint64_t out, bool pushed_back) {
    if (from_ms_ >= 0 && (from_push_ || !pushed_back)) return;
    from_ms_ = now_ms;
    from_out_ = out;
    from_push_ = pushed_back;
}

double SendRate::per_second(int64_t now_ms, uint64_t out) const {
    if (from_ms_ < 0) return -1;
    int64_t span = now_ms - from_ms_;
    // A count below the starting point would wrap around in the unsigned subtraction.
    if (span < 1000 || out < from_out_) return -1;
    return double(out - from_out_) * 1000.0 / double(span);
}

void SendProgress::status(const SerialStatus& now) {
    if (!window_) return;  // nothing shows the rate
    int64_t t = clock_.now_ms();
    rate_.add(t, now.out, now.pushed_back);
    if (last_move_ms_ < 0 || now.out != last_out_) {
        last_out_ = now.out;
        last_move_ms_ = t;
    }
    if (drawn_at_ >= 0 && t - drawn_at_ < REDRAW_MS) return;

    ProgressLine line;
    line.sent = now.out;
    line.queued = now.queued;
    if (now.xoff_since_ms >= 0) line.xoff_ms = t - now.xoff_since_ms;
    if (t - last_move_ms_ >= STALLED_MS) line.stalled_ms = t - last_move_ms_;
    // The whole program's size on the line, from what the source has made so far: the
    // stripped bytes keep to the source's proportion.
    int64_t size = source_.size();
    uint64_t taken = source_.position();
    if (size > 0 && taken > 0 && now.written > 0) {
        // With 500000 of 1000000 source bytes taken and 400000 written, the total is 800000;
        // 200000 out is then 25%, and at 960 bytes a second 625 seconds are left. Capping taken at
        // size keeps the total from falling below what is already written.
        double total = double(now.written) * double(size) / double(std::min(taken, uint64_t(size)));
        line.share_percent = int(std::min(100.0, double(now.out) * 100.0 / total));
        double rate = rate_.per_second(t, now.out);
        if (rate > 0) line.seconds_left = int64_t(std::max(0.0, total - double(now.out)) / rate + 0.5);
    }
    std::string text = progress_text(line);
    // Set even when the text turns out unchanged, so the limit also covers composing it.
    drawn_at_ = t;
    if (text == shown_) return;
    std::string padded = text;
    // The rest of a longer text before is blanked.
    if (padded.size() < shown_.size()) padded.append(shown_.size() - padded.size(), ' ');
    wn_locate(window_, layout::PROMPT_BOTTOM, layout::PROMPT_COL);
    wn_printf(window_, "%.*s", layout::PROMPT_WIDTH, padded.c_str());
    shown_ = text;
    window_->kit->display.present();
}

void SendProgress::clear() {
    if (!window_ || shown_.empty()) return;
    wn_locate(window_, layout::PROMPT_BOTTOM, layout::PROMPT_COL);
    wn_printf(window_, "%s", msg_blank_line);
    // Forgetting the text makes a second clear() do nothing and lets a later status() draw the row
    // again.
    shown_.clear();
    window_->kit->display.present();
}

}  // namespace veltra
