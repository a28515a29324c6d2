/*
 * Scrolls rectangles of a lettered screen and checks moved, blanked and untouched cells.
 */
#include <gtest/gtest.h>

#include "pc/term/video.h"

TEST(Video, ScrollUpBlanksOnlyTheRectangle) {
    Video video;
    for (int r = 0; r < VIDEO_ROWS; ++r) video.put(r, 5, uint8_t('A' + r), 0x1F);
    // One line up in rows 2 to 4 gives D, E and a blank; B and F stay.
    video.scroll_up(1, 2, 5, 4, 5, 0x07);
    EXPECT_EQ(video.get(1, 5).ch, 'B');
    EXPECT_EQ(video.get(2, 5).ch, 'D');
    EXPECT_EQ(video.get(3, 5).ch, 'E');
    EXPECT_EQ(video.get(4, 5), (VideoCell{' ', 0x07}));
    EXPECT_EQ(video.get(5, 5).ch, 'F');
    video.scroll_up(0, 0, 0, 30, 100, 0x07);  // clipped, not out of bounds
    EXPECT_EQ(video.get(24, 79), (VideoCell{' ', 0x07}));
}
