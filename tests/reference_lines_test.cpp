// The lines that can hold no reference (no O, P, Q or ':') are read by blocks: every
// read of kordix must come out as when every line is read word by word. The rewrite,
// the references collected and followed, and what --check finds (the pass's end,
// duplicate block numbers) are compared over the corpus and over generated programs
// of the bytes and words that change a reading.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "renumber/block_index.h"
#include "renumber/references.h"
#include "renumber/renumber_pass.h"
#include "tests/support/quiet_signals.h"
#include "tests/support/temp_files.h"

namespace {

using kordix::PassSettings;

std::string describe(const kordix::Reference& r) {
    return std::to_string(r.ordinal) + "@" + std::to_string(r.line) + " " + r.text + " -> " +
           std::to_string(r.target) + (r.numeric ? " numeric" : "") + " d" + std::to_string(r.digits) + " k" +
           std::to_string(int(r.kind)) + " p" + std::to_string(r.program) + " s" + std::to_string(r.scope);
}

std::string describe(const kordix::PassResult& r) {
    return "end " + std::to_string(int(r.end)) + " lines " + std::to_string(r.lines) + " last " +
           std::to_string(r.last_line) + " warn " + std::to_string(r.past_warn_line) + " errno " +
           std::to_string(r.read_error);
}

// Everything the reads of one run make of a program, as text to compare.
std::string everything(const std::string& path, PassSettings settings, bool every_line) {
    settings.words_on_every_line = every_line;
    TempDir dir;
    std::string out;
    // --check's read: the references and the block index.
    kordix::References refs;
    kordix::BlockIndex blocks;
    {
        DosReader in{quiet_signals()};
        EXPECT_TRUE(in.open(path.c_str()));
        out += "check: " + describe(kordix::read_pass(in, settings, &refs, &blocks)) + "\n";
    }
    refs.seal();
    blocks.teach(refs);
    for (const kordix::BlockIndex::Duplicate& d : blocks.duplicates())
        out += "duplicate N" + std::to_string(d.number) + "@" + std::to_string(d.line) + " first " +
               std::to_string(d.first_line) + "\n";
    for (const kordix::Reference& r : refs.list()) out += describe(r) + " " + refs.message(r) + "\n";
    // The rewrite that follows them, and the one that collects them.
    for (bool follow : {true, false}) {
        kordix::References collected;
        DosReader in{quiet_signals()};
        DosWriter w{quiet_signals()};
        EXPECT_TRUE(in.open(path.c_str()));
        EXPECT_TRUE(w.open(dir.file("out").c_str()));
        kordix::PassResult r = kordix::renumber_pass(in, w, settings, follow ? &refs : &collected, follow);
        EXPECT_TRUE(w.close());
        out += (follow ? "followed: " : "collected: ") + describe(r) + "\n" + read_file(dir.file("out")) + "\n";
        for (const kordix::Reference& c : collected.list()) out += describe(c) + "\n";
    }
    return out;
}

std::vector<PassSettings> settings_to_try() {
    PassSettings plain;
    PassSettings lathe;
    lathe.lathe = true;
    lathe.keep_blocking = false;
    PassSettings programs;
    programs.per_program = true;
    programs.whole_file = true;
    programs.start_value = 100;
    programs.increment = 5;
    return {plain, lathe, programs};
}

void expect_same(const std::string& path, const std::string& what) {
    for (const PassSettings& s : settings_to_try()) {
        std::string by_blocks = everything(path, s, false), by_words = everything(path, s, true);
        ASSERT_EQ(by_blocks, by_words) << what;
    }
}

TEST(ReferenceLines, CorpusReadsAsByWords) {
    const char* corpus = std::getenv("VK_CORPUS");
    if (!corpus) GTEST_SKIP() << "VK_CORPUS not set";
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        if (!entry.is_regular_file()) continue;
        expect_same(entry.path().string(), entry.path().string());
        ++files;
    }
    EXPECT_GT(files, 0u);
}

// Random programs of the bytes that open comments, end lines, start programs and
// make references, in both cases, some near the reader's block edge or past it.
TEST(ReferenceLines, GeneratedProgramsReadAsByWords) {
    const std::vector<std::string> words = {
        "N10", "n20", "N", "N30", "G01", "X1.5", "y-2", "F200", "O0100", "o200", ":0300", "GOTO 10", "goto20",
        "GOTO #1", "IF [#1 GT 2] GOTO 30", "M99 P10", "m99 p20", "M98 P0200", "G65 P0300 A1", "M97 P30",
        "G71 P10 Q20 U1", "g72 p30 q40", "G73 P10.5 Q20", "G70 P#1 Q20", "P10", "Q20", "[#2+1]", "[", "]", "{",
        "}", "{ a\n b }", "(", ")", "(OP)", "$", "$ P10", "%", "/1", "/", "\t", " ", "  ", "\x1a", "M30", "T1",
        "S100 M03", "X[#1]", "GOTO [#2]"};
    const std::vector<std::string> ends = {"\n", "\r\n", "\r\n", "\r", " \r\n"};
    std::mt19937 rng(26);
    TempDir dir;
    const std::string path = dir.file("p.nc");
    for (int n = 0; n < 400; ++n) {
        std::string text = rng() % 8 ? "%\r\n" : "";
        // Some put the words near the reader's 64 KiB block edge, or behind a line
        // longer than a block.
        if (n % 5 == 1) text += "N1 " + std::string(65536 - 40 - rng() % 60, 'X') + "\r\n";
        if (n % 5 == 2) text += "N1 G01 " + std::string(70000, 'X') + " P10\r\n";
        if (n % 5 == 3)
            while (text.size() < 65536 - 200) text += "N10 G01 X1.2 Y-3.4\r\n";
        int lines = 1 + int(rng() % 30);
        for (int l = 0; l < lines; ++l) {
            int count = int(rng() % 6);
            for (int w = 0; w < count; ++w) text += words[rng() % words.size()] + (rng() % 3 ? " " : "");
            text += ends[rng() % ends.size()];
        }
        // (Lines are taken whole only with a few hundred bytes after them.)
        if (rng() % 4) text += "(" + std::string(300, '-') + ")\r\n";
        if (rng() % 4) text += "%\r\n";
        write_file(path, text);
        expect_same(path, ::testing::PrintToString(text.size() > 400 ? text.substr(text.size() - 400) : text));
        if (HasFatalFailure()) return;
    }
}

}  // namespace
