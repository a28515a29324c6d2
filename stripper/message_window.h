// veltra's message windows: the warnings and questions about the names, the filter's
// fatal errors and warning, the printer's windows and the illegal-switch warning, red
// on light grey over the main window's prompt box. They all open here.
//
// Without a screen (no terminal, or one without cursor addressing) each window is told
// instead as one line on standard error, "veltra: " and its text with the blanks
// closed up; the program goes on as it does with the window (a question still waits
// for its key, so piped answers keep working). A question that no key can ever answer
// (keys from a terminal that isn't there) takes the answer that changes nothing and
// says so at the end of its line.
#pragma once
#include <string>

class Runtime;

#include "stripper/layout.h"
#include "window/window.h"

namespace veltra {

class MessageWindow {
public:
    // Opens the window with its frame at screen row 19, titled in 0xF4. With
    // follow_cursor the screen cursor stands where the window writes. When it can't
    // be opened, opened() is false and nothing is drawn or told.
    MessageWindow(Runtime& runtime, const char* title, bool follow_cursor = true, int col = layout::MESSAGE_COL,
                  int width = layout::MESSAGE_WIDTH);
    // Closes the window if it is still open (telling it first, when not yet told).
    ~MessageWindow();
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    bool opened() const { return window_ != nullptr; }

    // The file the window is about: without a screen its line begins "NAME: " when its
    // text doesn't name it already, so a loop's log says which program it is about.
    void about(const char* name) { about_ = name ? name : ""; }

    // One of the program's fixed texts at an interior position, or at the cursor: a
    // stored "%%" shows as one '%', as it always did through the formatter.
    void text(int row, int col, const char* fixed);
    void text(const char* fixed);
    // A name or a reason at the cursor, exactly as it is. With keep_after, the cells
    // the words after it need: a value too long for the rest of the row is shown
    // shortened in its middle ("customer_...ket.nc"), so those words stay whole; the
    // line without a screen keeps it whole.
    void value(const char* value, int keep_after = 0);
    // Puts the cursor at an interior position without writing.
    void locate(int row, int col);
    // The bell, through the window.
    void bell();
    // Blanks the interior for a new text (the printer window after Retry).
    void clear();

    // Without a screen: the text so far as the window's line on standard error, once
    // until the next clear.
    void tell();
    // A question with no one to answer it (rt.keyboard.keys_can_come() is false): the line
    // is told with "(no terminal: ANSWER)" at its end, and the result is true, so the
    // caller takes that answer. False, with nothing told, when a key can come.
    bool answered_without_terminal(const char* answer);
    // The window ends the run: its line (as told) is written on standard error once
    // the terminal's screen is back, so it stays in the scrollback.
    void keep_for_the_end();

    void close();

    // The window's text so far, blanks closed up, control bytes shown as '?'.
    std::string line() const;

private:
    // The line, with the file it is about before it when the text doesn't name it.
    std::string named_line() const;

    Runtime& rt;
    wcb* window_;
    std::string text_;
    bool told_ = false;
    std::string told_line_;  // the line as it was told
    std::string about_;      // the file the window is about, or empty
};

// True when veltra's windows are seen: a terminal with cursor addressing shows the
// screen (or a test counts the console as the screen).
bool message_windows_seen(Runtime& rt);

// Writes the kept line, once the screen is back (one of the end lines).
void say_kept_message(Runtime& rt);
// A note for standard error: at once without a screen, else kept with the window's line
// until the screen is given back.
void say_at_the_end(Runtime& rt, const std::string& line);

}  // namespace veltra
