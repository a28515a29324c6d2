// Names typed in the menu, and the end of input while the menu waits for them.
#include <algorithm>
#include <cstring>
#include <string>

#include "pc/dos/file_name.h"
#include "pc/dos/name_completion.h"
#include "pc/term/console.h"
#include "pc/term/console_input.h"
#include "pc/term/video.h"
#include "renumber/kordix.h"
#include "screen/exit.h"
#include "screen/screen.h"

namespace kordix {
namespace {

constexpr int ROW_SECOND_MESSAGE = 24, COL_MESSAGE = 17;
constexpr char MSG_TYPE_A_SHORTER_NAME[] = "Name longer than 127 characters.  Please type a shorter one.";

// The message lines emptied and the reason on row 23; the line end leaves the cursor
// on an empty row 24, so the shell's prompt comes up below the screen's text.
void say_terminated(Runtime& rt, const char* reason) {
    pos_cursor_clear(rt, 24, 17);
    pos_cursor_clear(rt, 23, 17);
    rt.console.puts(2, reason);
    rt.console.puts(2, "  KORDIX terminated.\n");
}

// Tab in a name: the name completed from its directory; a second Tab with several
// matches shows them on the second message row, as far as it reaches.
std::string complete_name(Runtime& rt, const std::string& typed, bool again) {
    NameCompletion done = name_complete(typed);
    if (again && done.matches.size() > 1) {
        std::string shown;
        for (const std::string& m : done.matches) shown += (shown.empty() ? "" : "  ") + m;
        shown.resize(std::min(shown.size(), size_t(80 - COL_MESSAGE - 1)));
        int row = rt.video.cursor_row(), col = rt.video.cursor_col();
        pos_cursor_clear(rt, ROW_SECOND_MESSAGE, COL_MESSAGE);
        rt.console.puts(2, shown.c_str());
        rt.video.set_cursor(row, col);
    }
    return done.text;
}

}  // namespace

void input_ended_at_key(Runtime& rt) {
    say_terminated(rt, "End of input while waiting for a key.");
    exit_program(rt, Status::Failed);
}

NameRead read_name(Runtime& rt, char* name, int row, int col) {
    bool refused = false;
    for (;;) {
        pos_cursor(rt, row, col);
        TypedLine line;
        // The value column reaches to the row's last cell but one: nothing wraps.
        NameField field{size_t(80 - 1 - col),
                        [&rt](const std::string& typed, bool again) { return complete_name(rt, typed, again); }};
        if (!console_read_name(rt.console, line, NAME_LEN_MAX, field)) {
            say_terminated(rt, "End of input while reading a file name.");
            return NameRead::InputEnded;
        }
        // A name that doesn't fit is never cut: it would name another file.
        if (line.too_long) {
            pos_cursor_clear(rt, ROW_SECOND_MESSAGE, COL_MESSAGE);
            rt.console.puts(2, MSG_TYPE_A_SHORTER_NAME);
            refused = true;
            continue;
        }
        if (refused) pos_cursor_clear(rt, ROW_SECOND_MESSAGE, COL_MESSAGE);
        char typed[NAME_BUF_SIZE];
        std::memcpy(typed, line.text.c_str(), line.text.size() + 1);
        file_name_trim(typed);
        if (typed[0] == '\0') return NameRead::Empty;
        std::strcpy(name, typed);
        return NameRead::Typed;
    }
}

}  // namespace kordix
