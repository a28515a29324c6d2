// veltra's screen as data: where its windows, boxes and fields sit, how wide they are,
// and their colours. Rows and columns are interior positions of the main window unless
// said otherwise; every screen takes its places from here.
#pragma once
#include <cstddef>

namespace veltra::layout {

// The main window: its frame from the top-left corner of the screen, 78 x 23 inside.
inline constexpr int MAIN_ROW = 0, MAIN_COL = 0, MAIN_WIDTH = 78, MAIN_HEIGHT = 23;
// Its colours on the background colour (1 blue; 0 on a monochrome screen).
constexpr int main_text_attr(int background) { return background * 16 + 7; }
constexpr int main_frame_attr(int background) { return background * 16 + 15; }

// The banner's two lines under the title.
inline constexpr int WHAT_IT_IS_ROW = 1, NOTICE_ROW = 3, BANNER_COL = 11;

// The menu's heads, its items' labels, and their values and name fields.
inline constexpr int HEAD_ROW = 5, ITEM_HEAD_COL = 19, VALUE_HEAD_COL = 51;
inline constexpr int LABEL_COL = 11, VALUE_COL = 45;
// A longer value (a receive's line and file) shown from VALUE_COL: cut to this width.
inline constexpr int VALUE_WIDTH = 32;
inline constexpr int SOURCE_ROW = 7, TARGET_ROW = 8, COPY_ROW = 9, PRINT_SOURCE_ROW = 10, PRINT_TARGET_ROW = 11,
                     RESTART_ROW = 12, EXIT_ROW = 13, HELP_ROW = 14, GO_ROW = 16;

// The prompt box: its frame from row 18 to row 22 at column 8; inside it three lines of
// 60 from column 9. The closing line of a send is written over the frame's bottom.
inline constexpr int BOX_TOP = 18, BOX_BOTTOM = 22, BOX_COL = 8;
inline constexpr int PROMPT_TOP = 19, PROMPT_MIDDLE = 20, PROMPT_BOTTOM = 21;
inline constexpr int PROMPT_COL = 9, PROMPT_WIDTH = 60;
// Where the cursor waits for the menu's choice: after its prompt on the middle line.
inline constexpr int CHOICE_COL = 65;

// A file-name entry field: 24 positions shaded with CP437's light shade, typed in the
// main window's text colour.
inline constexpr size_t FIELD_LEN = 24;
inline constexpr int FIELD_SHADE = 0xB0;

// The message windows (warnings, errors, the printer's), in screen positions: their
// frame's corner at row 19, column 9, so that their three rows of 60 inside lie on the
// prompt box's lines; black on grey, the title blinking red.
inline constexpr int MESSAGE_ROW = 19, MESSAGE_COL = 9, MESSAGE_HEIGHT = 3, MESSAGE_WIDTH = PROMPT_WIDTH;
inline constexpr int MESSAGE_TEXT_ATTR = 0x74, MESSAGE_FRAME_ATTR = 0x74, MESSAGE_TITLE_ATTR = 0xF4;

// A text of FIELD_LEN times one character, for the field's mask and its shading.
struct FieldText {
    char text[FIELD_LEN + 1] = {};
    constexpr explicit FieldText(char c) {
        for (size_t i = 0; i < FIELD_LEN; ++i) text[i] = c;
    }
};
inline constexpr FieldText FIELD_MASK{'A'};  // any character in every position
inline constexpr FieldText FIELD_FILL{char(FIELD_SHADE)};

}  // namespace veltra::layout
