// Shows the screen model (pc/term/video) on the terminal. Frames are diffs against what
// was last drawn, sent with one write. Without a terminal nothing is ever written.
#pragma once
#include <cstddef>
#include <string>

#include "pc/process/tty_mode.h"
#include "pc/term/render.h"
#include "pc/term/video.h"

class Tty;
class UndoStack;

class Display {
public:
    // program: the name in the notice of a terminal too small for the screen.
    Display(Video& video, Tty& tty, UndoStack& undo, std::string program)
        : video_(video), tty_(tty), undo_(undo), program_(std::move(program)) {}
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // Sets up terminfo and the colour count once the terminal is open. Idempotent. Its
    // giving back goes on the undo stack.
    bool open();
    bool active() const { return active_; }

    // Draws what changed in the model since the last frame (one write).
    void present();
    // Forgets what the terminal shows, so the next frame is drawn in full (SIGWINCH, SIGCONT).
    void invalidate();
    // Draws the whole screen again now (the terminal's size changed).
    void redraw();

    // The window library's screen: entered by wn_init, left by wn_exit, so the screen
    // from before the run comes back.
    void enter_alternate();
    void leave_alternate();

    // Console text on the normal screen before the program has taken that screen over
    // (by clearing it or placing the cursor): the bytes go to the terminal as they are
    // and the model's present state counts as shown.
    void console_passthrough(const char* bytes, size_t n);
    // True while the normal screen is in that pass-through state.
    bool passthrough() const;
    // Call after blanking the cursor's row from the cursor on (a "\r" then a line clear):
    // in pass-through, when that is the model's only change, the terminal erases the line
    // itself and pass-through goes on; otherwise the model takes the screen over.
    void passthrough_erase_line();

    // Gives the terminal back: normal screen, cursor shown, colours reset, modes
    // restored, in reverse order of setting. Safe to call more than once; also run at exit.
    void close();
    // Gives the terminal back for a stop (SIGTSTP) and takes it again after (SIGCONT).
    void suspend();
    void resume();

private:
    enum class NormalScreen { Passthrough, Synced };

    void write(const std::string& bytes);
    void read_size();
    void mark_shown();
    static void forget_state(RenderFront& front);
    bool synced() const { return alternate_ || normal_ == NormalScreen::Synced; }
    void size_notice(std::string& out);
    void park_cursor(std::string& out);
    void switch_screen(bool alternate, RenderFront front);
    void give_back();

    Video& video_;
    Tty& tty_;
    UndoStack& undo_;
    const std::string program_;

    bool loaded_ = false;      // terminfo read
    bool usable_ = false;      // the terminal can place the cursor
    bool registered_ = false;  // the giving back is on the undo stack
    bool active_ = false;
    bool suspended_ = false;
    TtyMode suspended_mode_ = TtyMode::Saved;
    RenderCaps caps_;
    bool monochrome_ = false;  // fewer than 8 colours, or NO_COLOR

    RenderFront front_;         // the screen in use (normal or alternate)
    RenderFront normal_front_;  // the normal screen, kept while the alternate one is in use
    bool alternate_ = false;
    NormalScreen normal_ = NormalScreen::Passthrough;
    // Pass-through: the model state the terminal's text stands for.
    VideoScreen shown_;
    unsigned long shown_generation_ = 0;
};
