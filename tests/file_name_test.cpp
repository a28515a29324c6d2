// The file-name rules both programs share: the extension of the last component, the
// '.' of a name without one, what counts as one file, and the path a name opens.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>
#include <unistd.h>

#include "pc/dos/dosfile.h"
#include "pc/dos/file_name.h"
#include "tests/support/temp_files.h"
#include "tests/support/quiet_signals.h"

namespace {

struct ExtCase {
    const char* name;
    const char* ext;
    const char* result;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case is shown as its name and
// extension instead of raw bytes.
void PrintTo(const ExtCase& c, std::ostream* os) { *os << c.name << " + " << c.ext; }

class FileNameExt : public ::testing::TestWithParam<ExtCase> {};

// The name is rewritten in place, and the limit passed is one less than the array because it
// leaves out the terminating null. Names in the table must therefore stay below 64 characters.
TEST_P(FileNameExt, LastDotOfTheLastComponent) {
    char name[64] = {};
    std::strcpy(name, GetParam().name);
    EXPECT_TRUE(file_name_set_ext(name, GetParam().ext, sizeof name - 1));
    EXPECT_STREQ(name, GetParam().result);
}

// Only a dot inside the last component can start an extension: job.2024/x becomes job.2024/x.org,
// since the directory's dot does not count. A bare final dot is an empty extension, so PART. gives
// PART.274 and not PART..274.
INSTANTIATE_TEST_SUITE_P(
    Table, FileNameExt,
    ::testing::Values(
        // Names DOS could hold keep the old result.
        ExtCase{"PART.NC", "274", "PART.274"}, ExtCase{"PART", "274", "PART.274"}, ExtCase{"PART.", "274", "PART.274"},
        ExtCase{"", "274", ".274"}, ExtCase{"X.000", "~~~", "X.~~~"}, ExtCase{"part.nc", "000", "part.000"},
        ExtCase{"PART.NC", "org", "PART.org"},
        // Paths and names with more dots or blanks.
        ExtCase{"./a.nc", "org", "./a.org"}, ExtCase{"./b.nc", "org", "./b.org"},
        ExtCase{"job.2024/x.nc", "org", "job.2024/x.org"}, ExtCase{"job.2024/x", "org", "job.2024/x.org"},
        ExtCase{"bracket.rev1.nc", "org", "bracket.rev1.org"}, ExtCase{"A.B.C", "org", "A.B.org"},
        ExtCase{"/tmp/v1.2/part.nc", "274", "/tmp/v1.2/part.274"}, ExtCase{"MY PART.NC", "org", "MY PART.org"},
        ExtCase{"A B", "274", "A B.274"}, ExtCase{"..\\CNC\\PART.NC", "274", "..\\CNC\\PART.274"},
        // Leading dots belong to the name, so hidden files don't share one backup.
        ExtCase{".profile", "org", ".profile.org"}, ExtCase{"dir/.a.nc", "org", "dir/.a.org"},
        ExtCase{"../part", "org", "../part.org"}));

// The result abcdefghij.org has 10 + 1 + 3 = 14 characters, so a limit of 13 refuses it and 14
// takes it. A refusal must leave the name as it was, which the first string check holds.
TEST(FileNameExtLimit, ResultLongerThanTheBufferIsRefused) {
    char name[16] = "abcdefghij.nc";
    EXPECT_FALSE(file_name_set_ext(name, "org", 13));
    EXPECT_STREQ(name, "abcdefghij.nc");
    EXPECT_TRUE(file_name_set_ext(name, "org", 14));
    EXPECT_STREQ(name, "abcdefghij.org");
}

// With a limit of 10, the dot and three-letter extension take 4 characters and leave 6 for the
// stem: abcdefgh becomes abcdef.000. The old extension is removed before the length counts, and a
// stem that already fits, such as ab, is left whole.
TEST(FileNameExtCut, TooLongANameLosesTheEndOfItsStem) {
    const char* cases[][3] = {{"abcdefgh", "000", "abcdef.000"}, {"abcdefgh.nc", "org", "abcdef.org"},
                              {"ab.nc", "org", "ab.org"}, {"abcdef", "~~~", "abcdef.~~~"}};
    for (auto& c : cases) {
        char name[16];
        std::strcpy(name, c[0]);
        file_name_set_ext_cut(name, c[1], 10);
        EXPECT_STREQ(name, c[2]) << c[0];
    }
}

struct TakeCase {
    const char* given;
    bool as_given;
    const char* taken;  // null: too long for 8 characters
};

void PrintTo(const TakeCase& c, std::ostream* os) { *os << '"' << c.given << '"'; }

class FileNameTake : public ::testing::TestWithParam<TakeCase> {};

TEST_P(FileNameTake, CommandLineNameKeepsBlanksAndGetsItsDot) {
    const TakeCase& c = GetParam();
    // The preset text shows that a refused name leaves the buffer untouched; an accepted one
    // replaces it.
    char buffer[16] = "unchanged";
    EXPECT_EQ(file_name_take(buffer, 8, c.given, c.as_given), c.taken != nullptr);
    EXPECT_STREQ(buffer, c.taken ? c.taken : "unchanged");
}

// The added dot counts toward the limit of 8: 1234567 becomes 1234567. and just fits, while
// 12345678 would need 9 and is refused. Taken as given, no dot is added, so 12345678 fits. A
// leading dot is no extension, so .rc still gets its dot, but .. stays as it is.
INSTANTIATE_TEST_SUITE_P(Table, FileNameTake,
                         ::testing::Values(TakeCase{"PART", false, "PART."}, TakeCase{"PART.", false, "PART."},
                                           TakeCase{"a.nc", false, "a.nc"}, TakeCase{"my p", false, "my p."},
                                           TakeCase{" x ", false, " x ."}, TakeCase{"v.2/p", false, "v.2/p."},
                                           TakeCase{".rc", false, ".rc."}, TakeCase{"..", false, ".."},
                                           TakeCase{"COM1", true, "COM1"}, TakeCase{"1234567", false, "1234567."}, TakeCase{"12345678", false, nullptr},
                                           TakeCase{"1234567", true, "1234567"}, TakeCase{"123456.8", false, "123456.8"},
                                           TakeCase{"12345678", true, "12345678"}, TakeCase{"123456789", true, nullptr}));

// An all-blank name trims to an empty one, and an empty name must pass through without a read
// before its start.
TEST(FileNameTrim, OnlyTrailingBlanksGo) {
    const char* cases[][2] = {{"part.nc   ", "part.nc"}, {"my part.nc  ", "my part.nc"}, {"   ", ""}, {"a", "a"}, {"", ""}};
    for (auto& c : cases) {
        char name[32];
        std::strcpy(name, c[0]);
        file_name_trim(name);
        EXPECT_STREQ(name, c[1]) << '"' << c[0] << '"';
    }
}

// Tests whose names are files in a scratch directory, the working one.
class InScratchDir : public ::testing::Test {
protected:
    // The working directory belongs to the whole process, so tests using this fixture cannot run
    // side by side in threads of one process.
    void SetUp() override { ASSERT_EQ(chdir(dir_.path().c_str()), 0); }
    // TearDown runs before dir_ is destroyed, so the process has left the directory by then.
    void TearDown() override { ASSERT_EQ(chdir("/"), 0); }
    TempDir dir_;
};

// The trailing '.' only says "no extension": the file itself has none, unless a
// file with the dot exists.
using FileNamePath = InScratchDir;

TEST_F(FileNamePath, TrailingDotMeansNoExtension) {
    write_file("O1234", "%\nN1\n%\n");
    mkdir("job.2024", 0777);
    // The dot is dropped only when the rest of the last component has no extension: job.2024/x.
    // loses it, a.b. keeps it. In .rc. the first dot belongs to the name, so the last one goes.
    // Names made only of dots stay whole.
    const char* cases[][2] = {
        {"O1234.", "O1234"},   {"NEW.", "NEW"},          {"O1234", "O1234"},          {"a.b.", "a.b."},
        {"...", "..."},        {".", "."},               {"job.2024/x.", "job.2024/x"}, {"job.2024/.", "job.2024/."},
        {".rc.", ".rc"},       {"O1234.nc", "O1234.nc"},
    };
    for (auto& c : cases) EXPECT_EQ(file_name_path(c[0]), c[1]) << c[0];

    // The answer depends on what is on disk at the time of the call: the same name gave O1234
    // above and now keeps its dot.
    write_file("O1234.", "with its dot");
    EXPECT_EQ(file_name_path("O1234."), "O1234.");
}

// Existence check, comparison, reader and writer must all resolve the dotted name alike; otherwise
// a save could land beside the file that was read.
TEST_F(FileNamePath, EveryOpenOfTheNameReachesOneFile) {
    write_file("O1234", "%\nN1\n%\n");
    EXPECT_TRUE(dosfile_exists("O1234."));
    EXPECT_TRUE(file_name_same_file("O1234.", "O1234"));
    DosReader reader{quiet_signals()};
    ASSERT_TRUE(reader.open("O1234."));
    EXPECT_EQ(reader.get(), '%');
    reader.close();

    DosWriter writer{quiet_signals()};
    ASSERT_TRUE(writer.open("O1234."));
    writer.write_raw("new\r\n", 5);
    ASSERT_TRUE(writer.close());
    EXPECT_EQ(read_file("O1234"), "new\r\n");
    // Two final dots are not reduced to O1234, so this name finds nothing.
    EXPECT_FALSE(dosfile_exists("O1234.."));
    EXPECT_EQ(access("O1234.", F_OK), -1);  // no second file with the dot

    ASSERT_TRUE(writer.open("OUT."));  // a new file is made without the dot
    ASSERT_TRUE(writer.close());
    EXPECT_EQ(access("OUT", F_OK), 0);
    EXPECT_TRUE(dosfile_exists("OUT."));
}

// Either ground is enough: names equal apart from case, or paths that reach one file. PART.
// matches ./PART because its dot is dropped on opening, while PART.274 is a different name and
// file.
TEST_F(FileNamePath, SameNamesByCaseSpellingOrLink) {
    write_file("part.nc", "%\n%\n");
    write_file("PART", "%\n%\n");
    ASSERT_EQ(symlink("part.nc", "link.nc"), 0);
    EXPECT_TRUE(file_names_same("part.nc", "PART.NC"));
    EXPECT_TRUE(file_names_same("part.nc", "./part.nc"));
    EXPECT_TRUE(file_names_same("part.nc", "link.nc"));
    EXPECT_TRUE(file_names_same("PART.", "./PART"));
    EXPECT_TRUE(file_names_same("x.000", "X.000"));  // neither exists: the names decide
    EXPECT_FALSE(file_names_same("part.nc", "part.274"));
    EXPECT_FALSE(file_names_same("PART.", "PART.274"));
}

// A name kept apart from the source's, step by step until a step does not rename:
// the outcome of each step and the name it leaves.
struct ApartCase {
    const char* what;
    const char* source;
    const char* name;
    std::vector<std::string> links;  // names made links to the source
    size_t max;
    bool cut_to_fit;
    std::string steps;
};

void PrintTo(const ApartCase& c, std::ostream* os) { *os << c.what; }

// The words returned here are the ones the expected steps in the table are written with.
const char* outcome(NameApart step) {
    switch (step) {
    case NameApart::Apart: return "apart";
    case NameApart::Renamed: return "renamed";
    case NameApart::TooLong: return "too long";
    case NameApart::Exhausted: return "exhausted";
    }
    return "?";
}

// WithParamInterface adds only the parameter; TestWithParam would bring in a second Test base
// beside the fixture's.
class FileNameKeepApart : public InScratchDir, public ::testing::WithParamInterface<ApartCase> {};

TEST_P(FileNameKeepApart, Extension000ThenTildes) {
    const ApartCase& c = GetParam();
    // The source must exist, since links and other spellings are recognised by the file they
    // reach.
    write_file(c.source, "%\n%\n");
    for (const std::string& link : c.links) ASSERT_EQ(symlink(c.source, link.c_str()), 0);
    char name[64];
    std::strcpy(name, c.name);
    std::string steps;
    // The step number picks the extension: 0 tries 000, 1 tries ~~~, and 2 has none left. Five
    // rounds are more than the table needs and keep a name that never settles from looping
    // forever.
    for (int n = 0; n < 5; ++n) {
        NameApart step = file_name_keep_apart(name, c.source, n, c.max, c.cut_to_fit);
        steps += std::string(n ? ", " : "") + outcome(step) + " " + name;
        if (step != NameApart::Renamed) break;
    }
    EXPECT_EQ(steps, c.steps);
}

// For source X.000 and name x.000, step 0 sets 000 and changes nothing, step 1 finds the names
// still equal and sets ~~~, and step 2 reports them apart. When links cover all three names, step
// 2 reports exhausted and leaves l.~~~. ABCDEFGH.000 needs 12 characters against a limit of 10, so
// it is refused unchanged or, with cutting allowed, becomes ABCDEF.000.
INSTANTIATE_TEST_SUITE_P(
    Table, FileNameKeepApart,
    ::testing::Values(
        ApartCase{"other name", "PART.NC", "PART.274", {}, 63, false, "apart PART.274"},
        ApartCase{"case only", "PART.NC", "part.nc", {}, 63, false, "renamed part.000, apart part.000"},
        ApartCase{"no extension", "PART", "part", {}, 63, false, "renamed part.000, apart part.000"},
        ApartCase{"source with 000", "X.000", "x.000", {}, 63, false,
                  "renamed x.000, renamed x.~~~, apart x.~~~"},
        ApartCase{"another spelling", "a.nc", "./a.nc", {}, 63, false, "renamed ./a.000, apart ./a.000"},
        ApartCase{"link under every name", "a.nc", "l.nc", {"l.nc", "l.000", "l.~~~"}, 63, false,
                  "renamed l.000, renamed l.~~~, exhausted l.~~~"},
        ApartCase{"link under the first", "a.nc", "l.nc", {"l.nc", "l.000"}, 63, false,
                  "renamed l.000, renamed l.~~~, apart l.~~~"},
        ApartCase{"too long", "abcdefgh", "ABCDEFGH", {}, 10, false, "too long ABCDEFGH"},
        ApartCase{"too long, cut", "abcdefgh", "ABCDEFGH", {}, 10, true, "renamed ABCDEF.000, apart ABCDEF.000"}));

}  // namespace
