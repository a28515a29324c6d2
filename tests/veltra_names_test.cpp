// veltra's name rules: the extension rule and what counts as the same name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>
#include <unistd.h>

#include "stripper/veltra.h"

namespace {

struct ExtCase {
    const char* name;
    const char* ext;
    const char* result;
};

void PrintTo(const ExtCase& c, std::ostream* os) { *os << c.name << " + " << c.ext; }

class VeltraNewExt : public ::testing::TestWithParam<ExtCase> {};

TEST_P(VeltraNewExt, CutsAtTheFirstDotOrBlank) {
    char buffer[VELTRA_NAME_SIZE] = {};
    std::strcpy(buffer, GetParam().name);
    set_new_ext(buffer, GetParam().ext);
    EXPECT_STREQ(buffer, GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Table, VeltraNewExt,
                         ::testing::Values(ExtCase{"PART.NC", "274", "PART.274"}, ExtCase{"PART", "274", "PART.274"},
                                           ExtCase{"PART.", "274", "PART.274"}, ExtCase{"A B.NC", "274", "A.274"},
                                           ExtCase{"..\\CNC\\PART.NC", "274", ".274"}, ExtCase{"", "274", ".274"},
                                           ExtCase{"X.000", "~~~", "X.~~~"}, ExtCase{"part.nc", "000", "part.000"}));

TEST(VeltraNewExtLimits, LongestNameStillFits) {
    static char buffer[VELTRA_NAME_SIZE];
    std::memset(buffer, 'x', VELTRA_NAME_MAX);
    buffer[VELTRA_NAME_MAX] = '\0';
    set_new_ext(buffer, "274");
    EXPECT_EQ(std::strlen(buffer), VELTRA_NAME_MAX + 4);
    EXPECT_STREQ(buffer + VELTRA_NAME_MAX, ".274");
}

TEST(VeltraSameName, CaseAndOtherSpellingsOfOneFile) {
    char dir[] = "/tmp/veltra-names-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string file = std::string(dir) + "/part.nc";
    std::ofstream(file) << "%\n%\n";
    std::string link = std::string(dir) + "/link.nc";
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    ASSERT_EQ(chdir(dir), 0);

    EXPECT_TRUE(same_name("part.nc", "PART.NC"));
    EXPECT_TRUE(same_name("part.nc", "./part.nc"));
    EXPECT_TRUE(same_name("part.nc", "link.nc"));
    EXPECT_TRUE(same_name("x.000", "X.000"));  // neither exists: the names decide
    EXPECT_FALSE(same_name("part.nc", "part.274"));

    ASSERT_EQ(chdir("/"), 0);
    std::system((std::string("rm -rf ") + dir).c_str());
}

}  // namespace
