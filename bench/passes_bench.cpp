// Microbenchmarks of the passes on in-memory data: the benchmark program lives in a
// memfd (reopened by its /proc path, as the programs open a file), the output goes
// to /dev/null. Each reports MB/s of source text.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "bench/program_gen.h"
#include "pc/dos/dosfile.h"
#include "pc/dos/file_copy.h"
#include "program/program_reader.h"
#include "renumber/block_index.h"
#include "renumber/number_runs.h"
#include "renumber/references.h"
#include "renumber/renumber_pass.h"
#include "stripper/compare.h"
#include "stripper/strip.h"
#include "tests/support/quiet_signals.h"

using namespace veltra;

namespace {

constexpr uint64_t SOURCE_SIZE = 32ULL * 1024 * 1024;

// The source text, made once for all benchmarks.
class Source {
public:
    Source() {
        fd_ = memfd_create("bench-program", 0);
        std::FILE* f = fd_ >= 0 ? fdopen(dup(fd_), "wb") : nullptr;
        if (!f || !program_gen_write(f, SOURCE_SIZE) || std::fclose(f) != 0) {
            std::perror("bench source");
            std::exit(1);
        }
        size_ = uint64_t(lseek(fd_, 0, SEEK_END));
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    // The same program renumbered (from 100 in steps of 5, as --compare meets it).
    explicit Source(const Source& original) {
        fd_ = memfd_create("bench-renumbered", 0);
        path_ = "/proc/self/fd/" + std::to_string(fd_);
        DosReader in{quiet_signals()};
        DosWriter out{quiet_signals()};
        kordix::PassSettings settings;
        settings.start_value = 100;
        settings.increment = 5;
        DosWriter::How how;
        how.follow_links = true;  // the memfd's name is a link
        if (fd_ < 0 || !in.open(original.path()) || !out.open(path_.c_str(), how) ||
            kordix::renumber_pass(in, out, settings).end != kordix::PassEnd::Complete || !out.close()) {
            std::perror("bench renumbered source");
            std::exit(1);
        }
        size_ = uint64_t(lseek(fd_, 0, SEEK_END));
    }
    const char* path() const { return path_.c_str(); }
    int64_t size() const { return int64_t(size_); }

private:
    int fd_ = -1;
    uint64_t size_ = 0;
    std::string path_;
};

const Source& source() {
    static Source s;
    return s;
}

const Source& renumbered() {
    static Source s(source());
    return s;
}

// The source read once per iteration by read.
template <class Read>
void read_source(benchmark::State& state, Read read) {
    for (auto _ : state) {
        DosReader in{quiet_signals()};
        if (!in.open(source().path())) state.SkipWithError("open failed");
        read(in);
    }
    state.SetBytesProcessed(state.iterations() * source().size());
}

// One whole pass over the source per iteration, into /dev/null; pass says whether it
// ran to its end.
template <class Pass>
void run_pass(benchmark::State& state, const char* failure, Pass pass) {
    read_source(state, [&](DosReader& in) {
        DosWriter out{quiet_signals()};
        if (!out.open("/dev/null")) state.SkipWithError("open failed");
        if (!pass(in, out)) state.SkipWithError(failure);
    });
}

void BM_StripPass(benchmark::State& state) {
    run_pass(state, "strip did not finish", [](DosReader& in, DosWriter& out) {
        StripResult r = strip_program(in, &out, nullptr);
        benchmark::DoNotOptimize(r);
        return r.end == StripEnd::Counted;
    });
}
BENCHMARK(BM_StripPass)->Unit(benchmark::kMillisecond);

void BM_RenumberPass(benchmark::State& state) {
    run_pass(state, "renumber did not finish", [](DosReader& in, DosWriter& out) {
        kordix::PassResult r = kordix::renumber_pass(in, out, kordix::PassSettings{});
        benchmark::DoNotOptimize(r);
        return r.end == kordix::PassEnd::Complete;
    });
}
BENCHMARK(BM_RenumberPass)->Unit(benchmark::kMillisecond);

// ... as a plain run makes it: the references collected, the blocks indexed.
void BM_RenumberPassCollecting(benchmark::State& state) {
    run_pass(state, "renumber did not finish", [](DosReader& in, DosWriter& out) {
        kordix::References refs;
        kordix::BlockIndex blocks(8192);
        kordix::PassResult r = kordix::renumber_pass(in, out, kordix::PassSettings{}, &refs, false, &blocks);
        benchmark::DoNotOptimize(r);
        return r.end == kordix::PassEnd::Complete && blocks.complete();
    });
}
BENCHMARK(BM_RenumberPassCollecting)->Unit(benchmark::kMillisecond);

// kordix's backup copy: the file byte for byte into a file of its own, inside the
// kernel where it can.
void BM_BackupCopy(benchmark::State& state) {
    static const std::string copy = "/proc/self/fd/" + std::to_string(memfd_create("bench-copy", 0));
    read_source(state, [&](DosReader& in) {
        DosWriter out{quiet_signals()};
        DosWriter::How how;
        how.follow_links = true;  // the memfd's name is a link
        if (!out.open(copy.c_str(), how)) state.SkipWithError("open failed");
        if (file_copy(in.descriptor(), out).end != FileCopy::End::Done) state.SkipWithError("copy failed");
    });
}
BENCHMARK(BM_BackupCopy)->Unit(benchmark::kMillisecond);

// ... and the one read of it that checks it: its digest, and the text read for its
// references, as a plain run makes it.
void BM_BackupCheckReadingReferences(benchmark::State& state) {
    read_source(state, [&](DosReader& in) {
        kordix::References refs;
        Result<FileDigest> digest = kordix::check_pass(in, kordix::PassSettings{}, &refs);
        if (!digest) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(digest);
    });
}
BENCHMARK(BM_BackupCheckReadingReferences)->Unit(benchmark::kMillisecond);

// veltra --compare of the program against its renumbering: every block number differs,
// every word agrees. Bytes of both files a second.
void BM_ComparePass(benchmark::State& state) {
    for (auto _ : state) {
        DosReader a{quiet_signals()}, b{quiet_signals()};
        if (!a.open(source().path()) || !b.open(renumbered().path())) state.SkipWithError("open failed");
        veltra::compare::Outcome r =
            veltra::compare::compare_programs(a, b, {}, [](const veltra::compare::Difference&) {});
        if (r.differences || r.failed) state.SkipWithError("the programs differ");
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(state.iterations() * (source().size() + renumbered().size()));
}
BENCHMARK(BM_ComparePass)->Unit(benchmark::kMillisecond);

// The program reader alone, in each detail: the pieces taken, nothing done with them.
void reader_pieces(benchmark::State& state, program::ReadOptions how) {
    read_source(state, [&](DosReader& in) {
        program::ProgramReader reader(in, how);
        size_t pieces = 0;
        for (;;) {
            const program::Piece& p = reader.next();
            ++pieces;
            if (p.kind == program::Kind::End || p.kind == program::Kind::Failed) break;
        }
        benchmark::DoNotOptimize(pieces);
    });
}
void BM_ReaderSpans(benchmark::State& state) { reader_pieces(state, {program::Detail::Spans}); }
void BM_ReaderBlocks(benchmark::State& state) { reader_pieces(state, {program::Detail::Blocks}); }
void BM_ReaderWords(benchmark::State& state) { reader_pieces(state, {program::Detail::Words}); }
// ... as kordix's reads take them: the words of G, M, O, P and Q, on the lines that
// hold an O, P, Q or ':'.
void BM_ReaderReferenceWords(benchmark::State& state) {
    program::ReadOptions how{program::Detail::Words, false, &kordix::ReferenceScanner::letters()};
    how.word_lines = &kordix::ReferenceScanner::lines();
    reader_pieces(state, how);
}
// ... and taking the lines it can whole, as kordix's passes take them.
void BM_ReaderReferenceWordsWholeLines(benchmark::State& state) {
    program::ReadOptions how{program::Detail::Words, false, &kordix::ReferenceScanner::letters()};
    how.word_lines = &kordix::ReferenceScanner::lines();
    read_source(state, [&](DosReader& in) {
        program::ProgramReader reader(in, how);
        program::WholeLine line;
        size_t pieces = 0;
        for (;;) {
            if (reader.whole_line(line)) {
                ++pieces;
                continue;
            }
            const program::Piece& p = reader.next();
            ++pieces;
            if (p.kind == program::Kind::End || p.kind == program::Kind::Failed) break;
        }
        benchmark::DoNotOptimize(pieces);
    });
}
BENCHMARK(BM_ReaderSpans)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderReferenceWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderReferenceWordsWholeLines)->Unit(benchmark::kMillisecond);

// The read that learns the referenced blocks' new numbers (--targets, --check).
void BM_ReadPassReferences(benchmark::State& state) {
    read_source(state, [](DosReader& in) {
        kordix::References refs;
        refs.seal();
        kordix::PassResult r = kordix::read_pass(in, kordix::PassSettings{}, &refs);
        benchmark::DoNotOptimize(r);
    });
}
BENCHMARK(BM_ReadPassReferences)->Unit(benchmark::kMillisecond);

// The floor under every pass: the reader's raw blocks, nothing done with them.
void BM_DosReaderBlocks(benchmark::State& state) {
    read_source(state, [](DosReader& in) {
        size_t total = 0;
        do {
            total += size_t(in.raw_end() - in.raw_begin());
            in.raw_consume(size_t(in.raw_end() - in.raw_begin()));
        } while (in.refill());
        benchmark::DoNotOptimize(total);
    });
}
BENCHMARK(BM_DosReaderBlocks)->Unit(benchmark::kMillisecond);

// The DOS text reader one character at a time, as the printing and simple passes read.
void BM_DosReaderGet(benchmark::State& state) {
    read_source(state, [](DosReader& in) {
        unsigned sum = 0;
        for (int c; (c = in.get()) != DOSFILE_EOF;) sum += unsigned(c);
        benchmark::DoNotOptimize(sum);
    });
}
BENCHMARK(BM_DosReaderGet)->Unit(benchmark::kMillisecond);

// ... and a line at a time into a 128-byte buffer, as fgets.
void BM_DosReaderGetLine(benchmark::State& state) {
    read_source(state, [](DosReader& in) {
        char line[128];
        size_t total = 0;
        while (size_t n = in.get_line(line, sizeof line)) total += n;
        benchmark::DoNotOptimize(total);
    });
}
BENCHMARK(BM_DosReaderGetLine)->Unit(benchmark::kMillisecond);

// The block numbers --check keeps, each with its block's line and new number: 4
// million, mostly rising in steps of 10, a jump every 1000 blocks and one block in 500
// out of step. "runs" is what stays in memory
// (a map node each, about 64 bytes), against 4 million numbers kept one by one.
void BM_CheckNumberRuns(benchmark::State& state) {
    constexpr int64_t BLOCKS = 4'000'000;
    size_t runs = 0;
    for (auto _ : state) {
        kordix::NumberRuns numbers;
        int64_t n = 10;
        for (int64_t i = 0; i < BLOCKS; ++i) {
            n += i % 1000 == 0 ? 5000 : 10;
            numbers.insert(i % 500 == 0 ? n + 3 : n, {10 * i, uint32_t(i + 1)});
        }
        runs = numbers.runs();
        benchmark::DoNotOptimize(runs);
    }
    state.counters["runs"] = double(runs);
    state.SetItemsProcessed(state.iterations() * BLOCKS);
}
BENCHMARK(BM_CheckNumberRuns)->Unit(benchmark::kMillisecond);

}  // namespace

// The sources are made before the first benchmark, so no benchmark's time holds them.
int main(int argc, char** argv) {
    renumbered();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
