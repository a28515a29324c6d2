// veltra's name buffers: a new extension always fits, whatever the name's length.
#include <gtest/gtest.h>

#include <cstring>

#include "stripper/veltra.h"

using namespace veltra;

namespace {

TEST(VeltraNewExtLimits, LongestNameStillFits) {
    static char buffer[VELTRA_NAME_SIZE];
    std::memset(buffer, 'x', VELTRA_NAME_MAX);
    buffer[VELTRA_NAME_MAX] = '\0';
    set_new_ext(buffer, "274");
    EXPECT_EQ(std::strlen(buffer), VELTRA_NAME_MAX + 4);
    EXPECT_STREQ(buffer + VELTRA_NAME_MAX, ".274");
}

}  // namespace
