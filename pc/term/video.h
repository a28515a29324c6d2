// The PC text screen as a model: 25 rows of 80 cells (code page 437 character and
// attribute byte), the cursor and the video mode. Everything the programs draw lands
// here first; pc/term/display shows the model on a terminal when there is one.
#pragma once
#include <cstdint>

constexpr int VIDEO_ROWS = 25;
constexpr int VIDEO_COLS = 80;
constexpr uint8_t VIDEO_BLANK_ATTR = 0x07;

struct VideoCell {
    uint8_t ch = ' ';
    uint8_t attr = VIDEO_BLANK_ATTR;
    bool operator==(const VideoCell&) const = default;
};

struct VideoScreen {
    VideoCell cells[VIDEO_ROWS][VIDEO_COLS];
    int cursor_row = 0;
    int cursor_col = 0;
    bool cursor_visible = true;
};

// Whether two screens show the same: every cell and the cursor's place.
bool video_same_cells(const VideoScreen& a, const VideoScreen& b);

class Video {
public:
    // The live screen. Tests read it directly.
    VideoScreen& screen() { return screen_; }
    const VideoScreen& screen() const { return screen_; }

    // Video mode (3 colour, 7 monochrome, ...). Setting a mode blanks the screen and
    // homes the cursor, as the BIOS mode change does.
    uint8_t mode() const { return mode_; }
    void set_mode(uint8_t mode);

    // Cell access; positions outside 25 x 80 are ignored (reads give a blank).
    void put(int row, int col, uint8_t ch, uint8_t attr);
    VideoCell get(int row, int col) const;

    void set_cursor(int row, int col);
    int cursor_row() const { return screen_.cursor_row; }
    int cursor_col() const { return screen_.cursor_col; }
    // The hardware cursor can be switched off (a window that doesn't follow it).
    void show_cursor(bool visible);
    bool cursor_visible() const { return screen_.cursor_visible; }

    // BIOS scroll-up of a rectangle (inclusive corners): lines == 0 blanks it whole.
    // The rectangle is clipped to the screen; the cursor does not move.
    void scroll_up(int lines, int top, int left, int bottom, int right, uint8_t attr);

    // The bell: counted here, sounded by the display on its next frame.
    void bell();
    unsigned bell_count() const { return bells_; }

    // Bumped by every change, so the display knows when a frame is due.
    unsigned long generation() const { return generation_; }
    // The whole screen replaced (a saved screen put back): a change like any other.
    void assign(const VideoScreen& screen);

    // Back to power-on state (blank, cursor home, mode 3, no bells).
    void reset();

private:
    VideoScreen screen_;
    uint8_t mode_ = 3;
    unsigned bells_ = 0;
    unsigned long generation_ = 0;
};
