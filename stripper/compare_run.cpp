/*
 * Runs a comparison of two programs from the command line to the exit status. The arguments are
 * parsed in full first, so a bad switch is refused even when the files are identical. Byte-equal
 * regular files end the run at once; other pairs are opened and handed to the comparer, whose
 * callback prints differences as they are found. Every failure leaves through one function that
 * writes to standard error and exits.
 */
#include "stripper/compare_run.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "screen/runtime.h"
#include "stripper/compare.h"
#include "stripper/status.h"

namespace veltra {

namespace {

constexpr uint64_t SHOWN = 20;

[[noreturn]] void refuse(Runtime& rt, const std::string& why) {
    std::fprintf(stderr, "veltra: %s\n", why.c_str());
    std::fflush(stderr);
    exit_program(rt, VeltraStatus::CompareFailed);
}

// Returns only when the file is open; a failure ends the run, so callers can ignore the result.
bool open_program(Runtime& rt, DosReader& in, const char* name) {
    Result<void> opened = in.open(name);
    if (opened) return true;
    refuse(rt, std::string("cannot open ") + name + ": " + std::strerror(opened.error()));
}

// Only regular files are read twice: a pipe's bytes would be gone.
bool same_bytes_of(const char* a, const char* b) {
    struct stat sa, sb;
    if (stat(a, &sa) != 0 || stat(b, &sb) != 0 || !S_ISREG(sa.st_mode) || !S_ISREG(sb.st_mode)) return false;
    return sa.st_size == sb.st_size && compare::same_bytes(a, b);
}

}  // namespace

bool compare_asked(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        // After "--" the rest are file names, so "veltra -- --compare" asks for no comparison.
        if (std::strcmp(argv[i], "--") == 0) return false;
        if (std::strcmp(argv[i], "--compare") == 0) return true;
    }
    return false;
}

void run_compare(Runtime& rt, int argc, char** argv) {
    compare::Options options;
    std::vector<const char*> names;
    bool names_only = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        std::string tolerance;
        if (names_only || arg[0] != '-' || std::strcmp(arg, "-") == 0) {
            names.push_back(arg);
        } else if (std::strcmp(arg, "--") == 0) {
            names_only = true;
        } else if (std::strcmp(arg, "--compare") == 0) {
        } else if (std::strcmp(arg, "--ignore-references") == 0) {
            options.ignore_references = true;
        } else if (std::strncmp(arg, "--tolerance", 11) == 0 && (arg[11] == '=' || arg[11] == '\0')) {
            // "--tolerance=0.5" holds its value from index 12; "--tolerance 0.5" takes the next
            // argument, and the ++i keeps it from being read as a name. With nothing following,
            // the empty value is refused below.
            const char* value = arg[11] == '=' ? arg + 12 : (i + 1 < argc ? argv[++i] : "");
            char* end = nullptr;
            double t = std::strtod(value, &end);
            // strtod turns an empty value into 0 with nothing left over, hence the separate test.
            // "0.5mm" fails on the leftover "mm", "nan" and "inf" on isfinite.
            if (!*value || *end || !std::isfinite(t) || t < 0)
                refuse(rt, std::string("--tolerance needs a number of 0 or more, such as --tolerance 0.001, not '") + value + "'.");
            options.tolerance = t;
        } else {
            refuse(rt, std::string("--compare takes two programs, --tolerance and --ignore-references, not '") + arg + "'.");
        }
    }
    if (names.size() != 2) refuse(rt, "--compare needs two programs: veltra --compare A B");
    // The same bytes are the same program; anything else is read word by word.
    if (same_bytes_of(names[0], names[1])) exit_program(rt, VeltraStatus::Done);
    DosReader a(rt.signals), b(rt.signals);
    open_program(rt, a, names[0]);
    open_program(rt, b, names[1]);
    uint64_t shown = 0;
    compare::Outcome outcome = compare::compare_programs(a, b, options, [&](const compare::Difference& d) {
        // Calls 1 to 20 see 0 to 19 and print; later ones print nothing, while the total comes
        // from the outcome.
        if (shown++ >= SHOWN) return;
        std::printf("%s:%u: %s:%u: %s \u2260 %s\n", names[0], d.line_a, names[1], d.line_b, d.a.c_str(), d.b.c_str());
    });
    // A nonzero failed is the 1-based number of the unreadable program.
    if (outcome.failed)
        refuse(rt, std::string("cannot read ") + names[outcome.failed - 1] + ": " + std::strerror(outcome.error));
    if (outcome.differences) {
        std::printf("%llu difference%s%s.\n", (unsigned long long)outcome.differences,
                    outcome.differences == 1 ? "" : "s", outcome.differences > SHOWN ? ", the first 20 shown" : "");
    }
    // Buffered output may fail only here, so it is flushed before the status is chosen.
    if (std::fflush(stdout) != 0) refuse(rt, std::string("cannot write the differences: ") + std::strerror(errno));
    exit_program(rt, outcome.differences ? VeltraStatus::Failed : VeltraStatus::Done);
}

}  // namespace veltra
