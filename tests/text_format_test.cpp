/*
 * Checks that text_format returns the first max characters of the formatted text, or all of it
 * when it is shorter.
 */
#include <gtest/gtest.h>

#include <string>

#include "pc/term/text_format.h"

// The cut at the limit, on both sides of the stack buffer's size.
TEST(TextFormat, CutsAtTheLimitWhateverItsSize) {
    std::string long_name(2000, 'x');
    struct Case {
        size_t max;
        std::string want;
    } cases[] = {
        {31, "\x1b[12;40H"},
        {5, "\x1b[12;"},
        {255, "\x1b[12;40H"},
        {300, "\x1b[12;40H"},
        {1023, "\x1b[12;40H"},
    };
    // The full sequence is 8 characters, so only the limit of 5 cuts it, just after the semicolon.
    for (const auto& c : cases)
        EXPECT_EQ(text_format(c.max, "\x1b[%d;%dH", 12, 40), c.want) << c.max;
    EXPECT_EQ(text_format(255, "%s", long_name.c_str()), std::string(255, 'x'));
    EXPECT_EQ(text_format(256, "%s", long_name.c_str()), std::string(256, 'x'));
    // The text is 2001 characters long, so the cut loses the final "!" too.
    EXPECT_EQ(text_format(1023, "%s!", long_name.c_str()), std::string(1023, 'x'));
    EXPECT_EQ(text_format(1023, "%s", "short"), "short");
    EXPECT_EQ(text_format(8, "%s", ""), "");
}
