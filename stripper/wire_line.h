// A machine's habits on the wire (its profile's end_of_block, leader, trailer, delays,
// strip_parens, upper_case), as a line that sits over the real one: the send writes
// the target's bytes, and this turns them into what the control wants on the way out.
#pragma once
#include <memory>
#include <string>

#include "pc/devices/line_io.h"
#include "stripper/machine_profile.h"

namespace veltra {

class WireLine final : public LineIo {
public:
    WireLine(const WireFormat& format, std::unique_ptr<LineIo> inner, const Clock& clock)
        : format_(format), inner_(std::move(inner)), clock_(clock) {}

    Result<void> open(const std::string& device, const LineOpen& how, std::string& message) override {
        return inner_->open(device, how, message);
    }
    bool reads() const override { return inner_->reads(); }
    // Takes the target's bytes (all of them, unless a delay is due or the line is full).
    Result<LineMoved> write(const char* bytes, size_t n) override;
    Result<LineMoved> read(char* buffer, size_t size) override { return inner_->read(buffer, size); }
    LineReady wait(bool for_write, bool for_read, int timeout_ms, StopKey stop_key) override;
    long queued() override;
    void drop_queue() override {
        pending_.clear();
        inner_->drop_queue();
    }
    void close() override { inner_->close(); }
    void abandon() override { inner_->abandon(); }
    bool held() override { return inner_->held(); }

    // The target's bytes as they go on the wire (the delays aside), for one call.
    std::string transform(const char* bytes, size_t n);

private:
    // Hands the made bytes to the line: all of them gone, not now (a delay, a full
    // line), or the line closed.
    enum class Flushed { Gone, NotNow, Closed };
    Result<Flushed> flush_pending();
    WireFormat format_;
    std::unique_ptr<LineIo> inner_;
    const Clock& clock_;  // the delays
    std::string pending_;   // made, not yet taken by the line
    bool started_ = false;  // the leader has gone
    bool in_parens_ = false;
    bool cr_ = false;       // a CR waits to see whether LF follows
    unsigned percents_ = 0;
    bool trailer_due_ = false;
    int64_t next_ms_ = 0;   // a delay runs until then
};

}  // namespace veltra
