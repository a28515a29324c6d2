#include "renumber/check.h"

#include <cinttypes>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "pc/dos/dosfile.h"
#include "pc/dos/file_name.h"
#include "pc/term/console.h"
#include "renumber/number_runs.h"
#include "renumber/reference_report.h"
#include "renumber/references.h"
#include "renumber/renumber_pass.h"
#include "renumber/run_files.h"

namespace kordix {
namespace {


// One FILE:LINE: line on standard output, the form editors jump to. Faults of the
// program decide the status; notes don't.
class Findings {
public:
    explicit Findings(const std::string& path) : path_(path) {}
    void fault(uint32_t line, const std::string& message) {
        console_printf(1, "%s:%" PRIu32 ": %s\n", path_.c_str(), line, message.c_str());
        faults_ = true;
    }
    void note(uint32_t line, const std::string& message) {
        console_printf(1, "%s:%" PRIu32 ": note: %s\n", path_.c_str(), line, message.c_str());
    }
    bool faults() const { return faults_; }

private:
    const std::string& path_;
    bool faults_ = false;
};

// A block number in its program: numbers belong to their program.
using ProgramNumber = std::pair<uint32_t, int64_t>;

// What the first read finds beside the references, in reading order: block numbers
// met before in the same program. The numbers of the program being read are kept as
// runs, so the memory stays small for a program whose numbers mostly rise.
class FirstRead final : public PassObserver {
public:
    struct Finding {
        uint32_t line;
        ProgramNumber number;
    };

    void block_number(uint32_t line, int64_t old_number) override {
        if (!numbers_.insert(old_number)) {
            findings_.push_back({line, {program_, old_number}});
            first_line_.emplace(ProgramNumber{program_, old_number}, 0);
        }
    }
    void program_start(uint32_t) override {
        numbers_.clear();
        ++program_;
    }

    const std::vector<Finding>& findings() const { return findings_; }
    // Each duplicated number's first line, which the second read fills in.
    std::map<ProgramNumber, uint32_t>& first_lines() { return first_line_; }

private:
    NumberRuns numbers_;
    uint32_t program_ = 0;
    std::vector<Finding> findings_;
    std::map<ProgramNumber, uint32_t> first_line_;
};

// The second read: where each duplicated number stands first.
class SecondRead final : public PassObserver {
public:
    explicit SecondRead(std::map<ProgramNumber, uint32_t>& first_lines) : first_lines_(first_lines) {}
    void block_number(uint32_t line, int64_t old_number) override {
        if (first_lines_.empty()) return;
        auto it = first_lines_.find({program_, old_number});
        if (it != first_lines_.end() && it->second == 0) it->second = line;
    }
    void program_start(uint32_t) override { ++program_; }

private:
    std::map<ProgramNumber, uint32_t>& first_lines_;
    uint32_t program_ = 0;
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
    case PassEnd::NumberTooLarge:
        return "block numbers would pass 2147483647";
    case PassEnd::ReadFailed:
        return "the text can't be read";
    case PassEnd::Complete:
        break;
    }
    return "";
}

// Opens the program as the renumbering would: only a regular file (a device or a FIFO
// would be read without end, or wait for a writer), and not one another kordix is
// renumbering; the first open locks it (in files) until the check is over, so no run
// rewrites it between the reads. path: the name as said.
Status open_program([[maybe_unused]] Runtime& rt, const char* name, const std::string& path, DosReader& in, RunFiles* files) {
    RunFiles::Refusal refusal = RunFiles::Refusal::None;
    if (files)
        refusal = files->open_source(name, in);
    else if (!in.open(name) || !file_info(in.descriptor()).value_or({}).regular())
        refusal = RunFiles::Refusal::CantOpen;
    if (refusal == RunFiles::Refusal::None) return Status::Done;
    in.close();
    // A source cut short in its rewrite is only part of the program: say where the whole is.
    if (refusal == RunFiles::Refusal::CutShort) {
        CutShortText text = cut_short_text(path.c_str(), files->cut_short());
        console_printf(2, "%s  %s\n", text.where.c_str(), text.how.c_str());
        return Status::CutShort;
    }
    RefusalText text = source_refusal_text(refusal);
    console_printf(2, "%s%s%s\n", text.head, path.c_str(), text.tail);
    return Status::CantOpenSource;
}

// Checks one program; returns its status.
Status check_one(Runtime& rt, const char* name, const Settings& settings) {
    PassSettings pass = pass_settings(settings);
    const Following follow{true, settings.lathe_references};
    References refs;
    FirstRead first;
    PassResult result{PassEnd::Complete, 0};
    // The lines name the file that is read, as an editor must open it (O1234, not O1234.).
    const std::string path = file_name_path(name);
    RunFiles files;
    DosReader in;
    for (int read = 0; read < 2; ++read) {
        if (Status opened = open_program(rt, name, path, in, read == 0 ? &files : nullptr); opened != Status::Done)
            return opened;
        if (read == 0) {
            result = read_pass(in, pass, &refs, &first);
            refs.seal();
        } else {
            SecondRead second(first.first_lines());
            read_pass(in, pass, &refs, &second);  // the new number of every block referred to
        }
        bool failed = in.failed();
        in.close();
        if (failed) {
            console_printf(2, "Error in reading source file %s.\n", path.c_str());
            return Status::CantOpenSource;
        }
    }
    Findings findings(path);
    for (const FirstRead::Finding& f : first.findings())
        findings.fault(f.line, "duplicate block number N" + std::to_string(f.number.second) + " (first on line " +
                                   std::to_string(first.first_lines()[f.number]) + ")");
    if (result.end != PassEnd::Complete) findings.fault(result.last_line, end_text(result.end));
    for (const Reference& r : refs.list()) {
        RefState state = refs.state(r);
        if (!follows(follow, r)) {
            // A lathe cycle's P and Q, followed only with --targets=lathe.
            if (refs.points_elsewhere(r)) findings.note(r.line, refs.problem(r) + " (--targets=lathe follows it)");
        } else if (state == RefState::Moved) {
            findings.note(r.line, refs.problem(r));
        } else if (state != RefState::Kept) {
            findings.fault(r.line, refs.problem(r));
        }
    }
    return findings.faults() ? Status::ReferencesLeft : Status::Done;
}

}  // namespace

Status check_program(Runtime& rt, const Settings& settings) {
    Status status = Status::Done;
    for (const std::string& name : settings.check_names) {
        Status one = check_one(rt, name.c_str(), settings);
        // what can't be read weighs most
        if (one == Status::CantOpenSource || one == Status::CutShort || status == Status::Done) status = one;
    }
    return status;
}

}  // namespace kordix
