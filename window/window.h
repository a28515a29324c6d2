// The window library: framed, exploding text windows on the PC screen, each saving
// the cells under it; positioned formatted output; a masked one-line entry field.
// Positions given to a window are interior positions; (0, 0) is the first cell inside
// the frame.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <cstdint>

#include "pc/term/video.h"

class Display;
class Keyboard;
class WindowKit;

struct wcb {
    WindowKit* kit = nullptr;    // the library it was opened in
    int page = 0;
    int row = 0, col = 0;        // screen position of the frame's top-left corner
    int width = 0, height = 0;   // interior size
    uint8_t wattr = 0, battr = 0;
    int cur_row = 0, cur_col = 0;  // text cursor, interior position
    bool sync = false;             // hardware cursor follows the text cursor
    VideoCell* saved = nullptr;    // cells under the window, frame included
    int saved_cursor_row = 0, saved_cursor_col = 0;
    bool saved_cursor_visible = true;
    wcb* below = nullptr;          // the window opened before this one
};

// The window library's state for a process: the screen model it draws on, the display
// it enters, the keyboard of its fields, the stack of open windows and the screen
// saved by wn_init. fails, when given, is asked at each open: true makes the open
// fail as if memory had run out (a test's).
class WindowKit {
public:
    WindowKit(Video& on, Display& shown_by, Keyboard& keyboard, std::function<bool()> fails = {})
        : video(on), display(shown_by), keys(keyboard), fails_(std::move(fails)) {}
    WindowKit(const WindowKit&) = delete;
    WindowKit& operator=(const WindowKit&) = delete;

    Video& video;
    Display& display;
    Keyboard& keys;

private:
    friend int wn_init(WindowKit& kit);
    friend void wn_exit(WindowKit& kit);
    friend wcb* wn_open(WindowKit& kit, int page, int row, int col, int width, int height, int wattr, int battr);
    friend void wn_close(wcb* wn);
    friend wcb* wn_top(const WindowKit& kit);

    VideoScreen saved_screen_;
    wcb* top_ = nullptr;
    std::function<bool()> fails_;
};

int wn_init(WindowKit& kit);
void wn_exit(WindowKit& kit);
wcb* wn_open(WindowKit& kit, int page, int row, int col, int width, int height, int wattr, int battr);
void wn_close(wcb* wn);
void wn_titla(wcb* wn, const char* title, int attr);
void wn_clr(wcb* wn);
void wn_sync(wcb* wn, int on);
void wn_locate(wcb* wn, int row, int col);
void wn_printf(wcb* wn, const char* format, ...) __attribute__((format(printf, 2, 3)));
int wn_input(wcb* wn, int row, int col, const char* prompt, const char* mask, int fill, int attr,
             char* buffer, const char* help);
// A name field: wn_input's editing over `width` cells that scroll sideways to hold up
// to `capacity` bytes, so a path longer than the field fits. Beyond wn_input: the first
// character typed into a preset field replaces the preset whole (a default offered is
// typed over, not into); Ctrl-U clears the field, Ctrl-A and Ctrl-E are Home and End,
// and no other control byte enters the name; Tab, when `complete` is given, completes
// the text before the cursor instead of ending the entry. The field starts from
// `text`, and `text` gets what was entered, its trailing blanks dropped.
struct WnNameField {
    int width;
    size_t capacity;
    // The text completed, given the text before the cursor and whether the key
    // before was Tab too (a second Tab may show the choices); the text itself when
    // there is nothing to add.
    std::function<std::string(const std::string& text, bool again)> complete;
};
int wn_input_name(wcb* wn, int row, int col, int fill, int attr, std::string& text, const WnNameField& how);
unsigned v_getch(WindowKit& kit);

// The windows still open, top first; null when none. Ways out close them all.
wcb* wn_top(const WindowKit& kit);
