/*
 * Feeds one program text through a WireLine in small pieces and compares the bytes that reach the
 * line beneath it. Each case changes line ends, padding, comments or letter case through the
 * format alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "pc/dos/clock.h"
#include "stripper/wire_line.h"

using namespace veltra;

namespace {

// A line that keeps what it is given.
struct Kept : LineIo {
    // Points outside because the WireLine owns this object; the string must outlive both.
    std::string* got;
    explicit Kept(std::string* g) : got(g) {}
    Result<void> open(const std::string&, const LineOpen&, std::string&) override { return {}; }
    bool reads() const override { return false; }
    Result<LineMoved> write(const char* b, size_t n) override {
        // Takes all it is given, so short writes are not tested here.
        got->append(b, n);
        return LineMoved{n, false};
    }
    Result<LineMoved> read(char*, size_t) override { return LineMoved{}; }
    LineReady wait(bool, bool, int, StopKey) override { return {}; }
    long queued() override { return 0; }
    void drop_queue() override {}
    void close() override {}
    void abandon() override {}
};

TEST(WireLine, TheTargetsBytesAsTheControlWantsThem) {
    struct Case {
        const char* what;
        WireFormat format;
        std::string wire;
    } cases[] = {
        {"nothing asked", {}, "%\r\nN10 (a) x1\r\r\nN20\r\n%\r\n"},
        {"LF line ends, a lone CR kept", {WireFormat::EndOfBlock::Lf}, "%\nN10 (a) x1\r\nN20\n%\n"},
        {"CR line ends", {WireFormat::EndOfBlock::Cr}, "%\rN10 (a) x1\r\rN20\r%\r"},
        {"leader and trailer", {WireFormat::EndOfBlock::CrLf, 3, 2, 0, 0x7F},
         std::string(3, '\0') + "%\r\nN10 (a) x1\r\r\nN20\r\n%\r\n\x7f\x7f"},
        {"parentheses and case", {WireFormat::EndOfBlock::CrLf, 0, 0, 0, 0, 0, 0, true, true},
         "%\r\nN10  X1\r\r\nN20\r\n%\r\n"},
    };
    // After x1 comes a lone CR and then a CR LF; only the pair is a line end.
    const std::string target = "%\r\nN10 (a) x1\r\r\nN20\r\n%\r\n";
    for (const Case& c : cases) {
        std::string got;
        Clock clock;
        WireLine line(c.format, std::make_unique<Kept>(&got), clock);
        // In pieces, cut between CR and LF and inside the comment too.
        for (size_t at = 0; at < target.size(); at += 5) {
            // The third and fourth pieces end in a CR whose LF starts the next.
            size_t n = std::min<size_t>(5, target.size() - at);
            // Counts the bytes taken from the target, however many go out.
            EXPECT_EQ(line.write(target.data() + at, n).value_or({}).bytes, n) << c.what;
        }
        EXPECT_EQ(got, c.wire) << c.what;
    }
}

}  // namespace
