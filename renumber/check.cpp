#include "renumber/check.h"

#include <cinttypes>
#include <string>
#include <unordered_map>

#include "pc/dos/dosfile.h"
#include "pc/dos/file_name.h"
#include "pc/term/console.h"
#include "renumber/reference_report.h"
#include "renumber/references.h"
#include "renumber/renumber_pass.h"

namespace kordix {
namespace {

// One FILE:LINE: message line on standard output, the form editors jump to.
class Findings {
public:
    explicit Findings(const char* name) : name_(name) {}
    void report(uint32_t line, const std::string& message) {
        console_printf(1, "%s:%" PRIu32 ": %s\n", name_, line, message.c_str());
        found_ = true;
    }
    bool found() const { return found_; }

private:
    const char* name_;
    bool found_ = false;
};

// Duplicate block numbers and lines the renumbering reads in pieces, as the read finds them.
class Watcher final : public PassObserver {
public:
    explicit Watcher(Findings& findings) : findings_(findings) {}

    void block_number(uint32_t line, int32_t old_number) override {
        auto [first, fresh] = first_line_.emplace(old_number, line);
        if (!fresh)
            findings_.report(line, "duplicate block number N" + std::to_string(old_number) + " (first on line " +
                                       std::to_string(first->second) + ")");
    }
    void cut_line(uint32_t line) override {
        if (line == last_cut_) return;
        last_cut_ = line;
        findings_.report(line, "line over 127 characters: the renumbering reads it in pieces");
    }

private:
    Findings& findings_;
    std::unordered_map<int32_t, uint32_t> first_line_;  // every block number's first line
    uint32_t last_cut_ = 0;
};

const char* end_text(PassEnd end) {
    switch (end) {
    case PassEnd::NoFirstPercent:
        return "the text ends before its first \"%\"";
    case PassEnd::EndAfterN:
    case PassEnd::EndAfterDollar:
        return "the text ends where the rest of a line is expected";
    case PassEnd::EndInBody:
        return "the text ends before its second \"%\"";
    case PassEnd::Complete:
        break;
    }
    return "";
}

}  // namespace

int check_program(const Settings& settings) {
    const char* name = settings.source_name;
    PassSettings pass = pass_settings(settings);
    pass.lathe = settings.lathe_references;
    // The lines name the file that is read, as an editor must open it (O1234, not O1234.).
    const std::string path = file_name_path(name);
    Findings findings(path.c_str());
    References refs;
    PassResult result{PassEnd::Complete, 0};
    DosReader in;
    for (int read = 0; read < 2; ++read) {
        if (!in.open(name)) {
            console_printf(2, "Unable to open source file %s for reading.\n", name);
            return 2;
        }
        if (read == 0) {
            Watcher watcher(findings);
            result = read_pass(in, pass, &refs, &watcher);
            refs.seal();
        } else {
            read_pass(in, pass, &refs);  // the new number of every block referred to
        }
        in.close();
    }
    if (result.end != PassEnd::Complete) findings.report(result.last_line, end_text(result.end));
    for (const Reference& r : refs.list())
        if (refs.state(r) != RefState::Kept) findings.report(r.line, refs.problem(r));
    return findings.found() ? STATUS_REFERENCES_LEFT : 0;
}

}  // namespace kordix
