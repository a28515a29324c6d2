// The restart planner and the restarted strip pass on any bytes: where a restart is
// found, the restarted target is '%', a line end, the preamble's lines and then a
// tail of the whole stripped target that begins where one of its lines begins; the
// preamble's lines are single lines; the first blocks shown lie in the target.
#include <cstddef>
#include <cstdint>
#include <string>

#include "stripper/restart/restart_plan.h"
#include "stripper/strip.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/quiet_signals.h"

using namespace veltra;

namespace {

std::string strip_file(const char* path, const StripStart* start, bool whole_file) {
    static MemFile target;
    DosReader in{quiet_signals()};
    DosWriter out{quiet_signals()};
    FUZZ_CHECK(in.open(path));
    FUZZ_CHECK(out.open(target.path()));
    strip_program(in, &out, nullptr, whole_file, start);
    FUZZ_CHECK(out.close());
    return target.get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MemFile source;
    if (size < 2) return 0;
    // The first byte picks the restart: by a line (its value), or by the first block
    // number the text holds; and whether the whole file is the body.
    const uint8_t how = data[0];
    const std::string raw = fuzz_with_lead_in(data + 1, size - 1);
    source.set(raw);
    restart::RestartRequest request;
    request.force = how & 0x40;
    bool whole_file = how & 0x20;
    if (how & 0x80) {
        request.line = (how & 0x1F) + 1;
    } else {
        size_t n = raw.find_first_of("Nn");
        size_t d = n == std::string::npos ? n : raw.find_first_not_of("0123456789", n + 1);
        if (n == std::string::npos || d == n + 1) return 0;
        request.block_number = raw.substr(n + 1, (d == std::string::npos ? raw.size() : d) - n - 1);
        if (request.block_number.size() > 18) return 0;
    }

    restart::RestartPlan plan;
    {
        DosReader in{quiet_signals()};
        FUZZ_CHECK(in.open(source.path()));
        plan = restart::plan_restart(in, request, whole_file);
    }
    if (!plan.found) {
        FUZZ_CHECK(plan.refused(true));
        return 0;
    }
    FUZZ_CHECK(plan.offset <= raw.size());
    std::string head = "%\r\n";
    for (const restart::PreambleLine& l : plan.preamble) {
        FUZZ_CHECK(!l.text.empty() && l.text.find_first_of("\r\n") == std::string::npos);
        head += l.text + "\r\n";
    }
    FUZZ_CHECK(head == "%\r\n" + restart::preamble_text(plan));

    const std::string whole = strip_file(source.path(), nullptr, whole_file);
    StripStart start{head, plan.offset};
    const std::string restarted = strip_file(source.path(), &start, whole_file);
    FUZZ_CHECK(restarted.compare(0, head.size(), head) == 0);
    const std::string tail = restarted.substr(head.size());
    FUZZ_CHECK(tail.size() <= whole.size());
    const size_t at = whole.size() - tail.size();
    FUZZ_CHECK(whole.compare(at, std::string::npos, tail) == 0);
    // The tail begins a line of the target (or follows its opening '%'), unless a
    // brace comment that closes on the block's line opened before it.
    bool line_start = at == 1 || (at >= 2 && whole.compare(at - 2, 2, "\r\n") == 0);
    if (raw.find('{') == std::string::npos) FUZZ_CHECK(line_start);
    for (const restart::SentBlock& b : plan.first_blocks) FUZZ_CHECK(tail.find(b.text) != std::string::npos);
    return 0;
}
