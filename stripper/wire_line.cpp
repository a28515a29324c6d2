/*
 * Puts a program into its wire form and hands it to the inner line at the set pace. write() passes
 * new bytes through transform() into pending_, and flush_pending() moves them on; wait() and
 * queued() push what is left too. A caller told that 0 bytes were taken has to wait and offer the
 * same bytes again.
 */
#include "stripper/wire_line.h"

#include <cerrno>

#include "pc/dos/clock.h"
#include "pc/dos/fold.h"

namespace veltra {

namespace {

const char* end_of_block(WireFormat::EndOfBlock e) {
    switch (e) {
    case WireFormat::EndOfBlock::Lf: return "\n";
    case WireFormat::EndOfBlock::Cr: return "\r";
    case WireFormat::EndOfBlock::CrLf: break;
    }
    return "\r\n";
}

}  // namespace

// The state is kept between calls, so a CR ending one buffer still pairs with an LF starting the
// next. For the same reason a byte must pass through here only once.
std::string WireLine::transform(const char* bytes, size_t n) {
    std::string out;
    if (!started_ && n > 0) {
        out.append(format_.leader_count, char(format_.leader_byte));
        started_ = true;
    }
    for (size_t i = 0; i < n; ++i) {
        char c = bytes[i];
        if (cr_) {
            cr_ = false;
            if (c == '\n') {
                out += end_of_block(format_.end_of_block);
                if (trailer_due_) {
                    out.append(format_.trailer_count, char(format_.trailer_byte));
                    trailer_due_ = false;
                }
                continue;
            }
            out += '\r';  // a lone CR is an ordinary byte
        }
        if (c == '\r') {
            cr_ = true;
            continue;
        }
        // Line ends were dealt with above, so a comment that runs over several lines loses its
        // text but keeps its line ends.
        if (format_.strip_parens) {
            if (in_parens_) {
                in_parens_ = c != ')';
                continue;
            }
            if (c == '(') {
                in_parens_ = true;
                continue;
            }
        }
        if (format_.upper_case) c = fold_upper(c);
        // A '%' in a dropped comment never gets here. The trailer waits for the line end after the
        // second '%'; percents_ counts on past 2, so it goes out once.
        if (c == '%' && ++percents_ == 2) trailer_due_ = true;
        out += c;
    }
    return out;
}

Result<WireLine::Flushed> WireLine::flush_pending() {
    while (!pending_.empty()) {
        if (clock_.now_ms() < next_ms_) return Flushed::NotNow;
        bool paced = format_.char_delay_ms || format_.line_delay_ms;
        // Paced, a byte at a time, so each delay follows its byte.
        size_t chunk = paced ? 1 : pending_.size();
        Result<LineMoved> taken = inner_->write(pending_.data(), chunk);
        if (!taken) return Errno(taken.error());
        if (taken->closed) return Flushed::Closed;
        // The inner line may take less than it was offered; only what it took is erased.
        size_t k = taken->bytes;
        if (k == 0) return Flushed::NotNow;
        char last = pending_[k - 1];
        pending_.erase(0, k);
        if (paced) {
            unsigned ms = format_.char_delay_ms;
            // The line delay follows the last byte of a line end. With CR LF, a character delay of
            // 5 and a line delay of 100, the CR is followed by 5 ms and the LF by 105.
            if ((last == '\n' || (last == '\r' && format_.end_of_block == WireFormat::EndOfBlock::Cr)))
                ms += format_.line_delay_ms;
            next_ms_ = clock_.now_ms() + ms;
        }
    }
    return Flushed::Gone;
}

Result<LineMoved> WireLine::write(const char* bytes, size_t n) {
    // What was made before goes first; new bytes are taken only once it has gone.
    if (!pending_.empty()) {
        Result<Flushed> gone = flush_pending();
        if (!gone) return Errno(gone.error());
        if (*gone != Flushed::Gone) return LineMoved{0, *gone == Flushed::Closed};
    }
    pending_ = transform(bytes, n);
    Result<Flushed> gone = flush_pending();
    if (!gone) return Errno(gone.error());
    if (*gone == Flushed::Closed) return LineMoved{0, true};
    // All n count as taken even while some wait in pending_; otherwise the caller would offer them
    // again and they would be transformed twice.
    return LineMoved{n, false};
}

LineReady WireLine::wait(bool for_write, bool for_read, int timeout_ms, StopKey stop_key) {
    int64_t left = next_ms_ - clock_.now_ms();
    LineReady ready;
    if (!pending_.empty() && left > 0) {
        // A delay: the line is watched for its hang-up and the keys meanwhile.
        int ms = timeout_ms < 0 || left < timeout_ms ? int(left) : timeout_ms;
        // Writability isn't asked for, since a ready line would end the wait before the delay is
        // over. With 40 ms left, a timeout of 1000 or -1 waits 40, and one of 10 waits 10.
        ready = inner_->wait(false, for_read, ms, stop_key);
    } else {
        ready = inner_->wait(for_write || !pending_.empty(), for_read, timeout_ms, stop_key);
    }
    // The drain after the last byte waits here too: what is still made goes on meanwhile.
    if (!pending_.empty() && !ready.hung_up) flush_pending();
    // With nothing pending, write() can accept new bytes whatever the inner line says.
    if (for_write) ready.writable = ready.writable || pending_.empty();
    return ready;
}

long WireLine::queued() {
    if (!pending_.empty()) flush_pending();
    // Counted in wire bytes, so a caller draining the line also waits for those still held back
    // here.
    return inner_->queued() + long(pending_.size());
}

}  // namespace veltra
