// The question asked when the chosen backup file already exists: overwrite it, type
// another name, or abort.
#include "pc/term/console.h"
#include "pc/dos/dosfile.h"
#include "pc/input/keys.h"
#include "pc/term/console_input.h"
#include "pc/input/keyboard.h"
#include "renumber/kordix.h"
#include "screen/screen.h"

namespace kordix {
namespace {

constexpr char MSG_OVERWRITE_CHOICES[] = "(O)verwrite, (N)ew filename, or (A)bort:";

// A reply key, shown at the cursor. A cursor or function key is read whole, so its
// second code is not taken for the next reply.
int read_reply(Runtime& rt) {
    int key = console_getche(rt.console);
    if (key == 0) rt.keyboard.getch();
    return key;
}

void show_default_reply(Runtime& rt) { rt.console.puts(2, "  (O)\b\b"); }

}  // namespace

BackupAnswer ask_overwrite_backup(Runtime& rt, char* backup) {
    pos_cursor_clear(rt, 23, 17);
    rt.console.printf(2, "Backup file %s already exists. ", backup);
    pos_cursor_clear(rt, 24, 17);
    rt.console.puts(2, MSG_OVERWRITE_CHOICES);
    show_default_reply(rt);
    int key = read_reply(rt);
    for (;;) {
        pos_cursor_clear(rt, 24, 17);
        switch (key) {
        case 'N':
        case 'n':
            pos_cursor_clear(rt, 23, 17);
            rt.console.puts(2, "Please type a new backup filename. ");
            for (;;) {
                NameRead read = read_name(rt, backup, 15, 49);
                if (read == NameRead::InputEnded) return BackupAnswer::InputEnded;
                if (read == NameRead::Typed) break;
            }
            pos_cursor_clear(rt, 15, 49);
            rt.console.puts(2, backup);
            if (dosfile_exists(backup)) return ask_overwrite_backup(rt, backup);
            return BackupAnswer::Keep;
        case 'A':
        case 'a':
            pos_cursor_clear(rt, 23, 17);
            rt.console.puts(2, MSG_TERMINATED_BY_USER);
            return BackupAnswer::Abort;
        case key_char::ENTER:
        case 'O':
        case 'o':
            return BackupAnswer::Keep;
        default:
            pos_cursor_clear(rt, 23, 17);
            rt.console.puts(2, "... Illegal reply. Try again! ... ");
            pos_cursor_clear(rt, 24, 17);
            rt.console.puts(2, MSG_OVERWRITE_CHOICES);
            show_default_reply(rt);
            key = read_reply(rt);
            break;
        }
    }
}

}  // namespace kordix
