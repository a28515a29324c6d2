// The "did you mean" of a refused option: the closest known spelling, or nothing.
#include <gtest/gtest.h>

#include <string>

#include "pc/dos/option_spelling.h"

namespace {

TEST(OptionSpelling, ClosestKnownOption) {
    const char* const own[] = {"--targets", "--targets=lathe", "--check", "--backup=", nullptr};
    const char* const common[] = {"--help", "--version", nullptr};
    struct Case {
        const char* given;
        const char* meant;
    };
    const Case cases[] = {
        {"--target=lathe", "--targets=lathe"},
        {"--Targets", "--targets"},
        {"--TARGETS=LATHE", "--targets=lathe"},
        {"--targets=yes", "--targets"},    // the same name before the '='
        {"--targets=mill", "--targets"},
        {"--chekc", "--check"},            // two letters swapped
        {"--hlep", "--help"},
        {"--verison", "--version"},
        {"--backups=numbered", "--backup=numbered"},  // a value kept
        {"--frobnicate", ""},
        {"--x", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(option_closest(c.given, {own, common}), c.meant) << c.given;
}

}  // namespace
