#include "renumber/check.h"

#include <cinttypes>
#include <string>
#include <utility>
#include <vector>

#include "pc/dos/dosfile.h"
#include "pc/dos/file_name.h"
#include "pc/term/console.h"
#include "renumber/block_index.h"
#include "renumber/reference_report.h"
#include "renumber/references.h"
#include "renumber/renumber_pass.h"
#include "renumber/run_files.h"
#include "screen/runtime.h"

namespace kordix {
namespace {


// One FILE:LINE: line on standard output, the form editors jump to. Faults of the
// program decide the status; notes don't.
class Findings {
public:
    Findings(Runtime& runtime, const std::string& path) : rt(runtime), path_(path) {}
    void fault(uint32_t line, const std::string& message) {
        rt.console.printf(1, "%s:%" PRIu32 ": %s\n", path_.c_str(), line, message.c_str());
        faults_ = true;
    }
    void note(uint32_t line, const std::string& message) {
        rt.console.printf(1, "%s:%" PRIu32 ": note: %s\n", path_.c_str(), line, message.c_str());
    }
    bool faults() const { return faults_; }

private:
    Runtime& rt;
    const std::string& path_;
    bool faults_ = false;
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
// renumbering; it stays locked (in files) until the check is over. path: the name as
// said.
Status open_program(Runtime& rt, const char* name, const std::string& path, DosReader& in,
                    RunFiles& files) {
    RunFiles::Refusal refusal = files.open_source(name, in);
    if (refusal == RunFiles::Refusal::None) return Status::Done;
    (void)in.close();
    // A source cut short in its rewrite is only part of the program: say where the whole is.
    if (refusal == RunFiles::Refusal::CutShort) {
        CutShortText text = cut_short_text(path.c_str(), files.cut_short());
        rt.console.printf(2, "%s  %s\n", text.where.c_str(), text.how.c_str());
        return Status::CutShort;
    }
    RefusalText text = source_refusal_text(refusal);
    rt.console.printf(2, "%s%s%s\n", text.head, path.c_str(), text.tail);
    return Status::CantOpenSource;
}

// Checks one program; returns its status.
Status check_one(Runtime& rt, const char* name, const Settings& settings) {
    PassSettings pass = pass_settings(settings);
    const Following follow{true, settings.lathe_references};
    References refs;
    BlockIndex blocks;
    // The lines name the file that is read, as an editor must open it (O1234, not O1234.).
    const std::string path = file_name_path(name);
    RunFiles files;
    DosReader in(rt.signals);
    if (Status opened = open_program(rt, name, path, in, files); opened != Status::Done) return opened;
    PassResult result = read_pass(in, pass, &refs, &blocks);
    bool failed = in.failed();
    (void)in.close();
    if (failed) {
        rt.console.printf(2, "Error in reading source file %s.\n", path.c_str());
        return Status::CantOpenSource;
    }
    // The blocks the references name, from the index of the one read.
    refs.seal();
    blocks.teach(refs);
    Findings findings(rt, path);
    for (const BlockIndex::Duplicate& f : blocks.duplicates())
        findings.fault(f.line, "duplicate block number N" + std::to_string(f.number) + " (first on line " +
                                   std::to_string(f.first_line) + ")");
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
