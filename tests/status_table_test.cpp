// Each program's list of exit statuses against the README's table of them: the same
// statuses in the same order, each with the same words for when it is given.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Rows = std::vector<std::pair<int, std::string>>;

const Rows KORDIX_LIST = {
#define KORDIX_STATUS(number, name, when) {number, when},
#include "renumber/statuses.def"
#undef KORDIX_STATUS
};

const Rows VELTRA_LIST = {
#define VELTRA_STATUS(number, name, when) {number, when},
#include "stripper/statuses.def"
#undef VELTRA_STATUS
};

// The rows of the first "Exit statuses:" table after the heading `## <program>`.
Rows readme_table(const std::string& program) {
    std::ifstream in(std::string(VK_SOURCE_DIR) + "/README.md");
    std::string line;
    bool in_section = false, in_table = false;
    Rows rows;
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0) in_section = line == "## " + program;
        if (!in_section) continue;
        if (line == "Exit statuses:") in_table = true;
        if (!in_table || line.rfind("| ", 0) != 0) {
            if (!rows.empty()) break;
            continue;
        }
        // "| 12 | when |"
        size_t bar = line.find(" | ", 2);
        std::string number = line.substr(2, bar - 2);
        if (number == "status" || bar == std::string::npos || line.size() < bar + 5) continue;
        rows.emplace_back(std::stoi(number), line.substr(bar + 3, line.size() - bar - 5));
    }
    return rows;
}

TEST(StatusTable, TheReadmeSaysWhatEachProgramsListSays) {
    const struct {
        const char* program;
        const Rows& list;
    } programs[] = {{"kordix", KORDIX_LIST}, {"veltra", VELTRA_LIST}};
    for (const auto& p : programs) {
        SCOPED_TRACE(p.program);
        Rows table = readme_table(p.program);
        ASSERT_FALSE(table.empty()) << "no table of exit statuses";
        EXPECT_EQ(table, p.list);
    }
}

}  // namespace
