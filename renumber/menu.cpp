// The interactive menu on the plain screen: the header and the settings list, the
// names asked for where the command line gave none, and the one-letter commands.
// It returns when the run is to start; help and exit end the program here.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "pc/dos/dosfile.h"
#include "pc/dos/file_name.h"
#include "pc/dos/fold.h"
#include "pc/input/keyboard.h"
#include "pc/input/keys.h"
#include "pc/term/console.h"
#include "pc/term/console_input.h"
#include "pc/term/display.h"
#include "renumber/kordix.h"
#include "screen/exit.h"
#include "screen/screen.h"

namespace kordix {
namespace {

constexpr int ROW_SOURCE = 14, ROW_BACKUP = 15, ROW_INCREMENT = 16, ROW_BLOCK = 17, ROW_START = 18;
constexpr int ROW_MESSAGE = 23, COL_ITEM = 17, COL_VALUE = 49;
// The menu's B command says it with an ampersand.
constexpr char MSG_NAMES_MUST_DIFFER_AMPERSAND[] = "The source & backup file names MUST be different! ";
constexpr char MSG_ASK_SOURCE_NAME[] = "Please type the new source (original) filename.";

void put_at(Runtime& rt, int row, int col, const char* text) {
    pos_cursor_clear(rt, row, col);
    rt.console.puts(2, text);
}
void show_item(Runtime& rt, int row, const char* text) { put_at(rt, row, COL_ITEM, text); }
// A value longer than the rest of its row (a long path) shows its end, cut at the left
// with a '«', never wrapped onto the next row.
void show_value(Runtime& rt, int row, const char* text) {
    constexpr size_t ROOM = 80 - COL_VALUE - 1;  // the last column stays free: nothing wraps
    std::string shown = text;
    auto starts_char = [&](size_t i) { return (uint8_t(shown[i]) & 0xC0) != 0x80; };
    size_t chars = 0;
    for (size_t i = 0; i < shown.size(); ++i) chars += starts_char(i);
    if (chars > ROOM) {
        size_t keep = ROOM - 1, at = shown.size();
        while (keep > 0 && at > 0)
            if (starts_char(--at)) --keep;
        shown = "\xC2\xAB" + shown.substr(at);
    }
    put_at(rt, row, COL_VALUE, shown.c_str());
}
void show_value(Runtime& rt, int row, int16_t number) {
    pos_cursor_clear(rt, row, COL_VALUE);
    rt.console.printf(2, "%d", int(number));
}
void show_message(Runtime& rt, const char* text) { put_at(rt, ROW_MESSAGE, COL_ITEM, text); }

struct Menu {
    Runtime& rt;
    Settings& settings;
    char* source_name = settings.source_name;
    char* backup_name = settings.backup_name;
    std::optional<MenuEnd> ended;  // set when the menu is over before the run

    // A name read at row, col; false once the input ran out (the menu is over).
    bool read(char* name, int row, int col, NameRead* got = nullptr) {
        NameRead read = read_name(rt, name, row, col);
        if (got) *got = read;
        if (read == NameRead::InputEnded) ended = MenuEnd::InputEnded;
        return !ended;
    }

    // The source's name with the extension org, shown as the backup's.
    void default_backup_name() {
        std::strcpy(backup_name, source_name);
        file_name_set_ext_cut(backup_name, "org", NAME_LEN_MAX);
        show_value(rt, ROW_BACKUP, backup_name);
    }

    // The existing-backup question; the user's abort ends the menu.
    void ask_overwrite() {
        switch (ask_overwrite_backup(rt, backup_name)) {
        case BackupAnswer::Keep: break;
        case BackupAnswer::Abort: ended = MenuEnd::Left; break;
        case BackupAnswer::InputEnded: ended = MenuEnd::InputEnded; break;
        }
    }

    void ask_backup_if_exists() {
        if (dosfile_exists(backup_name)) ask_overwrite();
    }

    // While the backup leads to the source's file it is renamed, and an existing file
    // of the new name is asked about. A name that ~~~ no longer changes is a link to
    // the source: the run itself refuses a backup that is the source.
    void make_names_differ(const char* warning) {
        for (int steps = 0;; ++steps) {
            NameApart step = file_name_keep_apart(backup_name, source_name, steps, NAME_LEN_MAX, true);
            if (step == NameApart::Apart) return;
            show_message(rt, warning);
            delay_seconds(rt, 2);
            rt.keyboard.flush();
            show_value(rt, ROW_BACKUP, backup_name);
            if (dosfile_exists(backup_name))
                ask_overwrite();
            else if (step == NameApart::Exhausted)
                return;
            if (ended) return;
            show_value(rt, ROW_BACKUP, backup_name);
        }
    }

    void ask_backup_name() {
        show_message(rt, "New name for (unrenumbered) original (<CR> ");
        rt.console.puts(2, "accepts default)");
        read(backup_name, ROW_BACKUP, COL_VALUE);
    }

    void first_drawing() {
        show_header(rt);
        put_at(rt, 12, 18, "ITEM TO CHANGE:");
        put_at(rt, 12, 47, "DEFAULT:");
        show_item(rt, ROW_SOURCE, "<F>ilename of source");
        show_value(rt, ROW_SOURCE, source_name);
        if (!has_source_name(settings)) {
            show_message(rt, MSG_ASK_SOURCE_NAME);
            NameRead got = NameRead::Empty;
            while (got == NameRead::Empty)
                if (!read(source_name, ROW_SOURCE, COL_VALUE, &got)) return;
            rt.keyboard.flush();
            show_value(rt, ROW_SOURCE, source_name);
        }
        show_item(rt, ROW_BACKUP, "<B>ackup filename");
        if (!has_backup_name(settings)) {
            default_backup_name();
            ask_backup_name();
            if (ended) return;
        }
        show_value(rt, ROW_BACKUP, backup_name);
        ask_backup_if_exists();
        if (ended) return;
        make_names_differ(MSG_NAMES_MUST_DIFFER);
        if (ended) return;
        pos_cursor_clear(rt, ROW_MESSAGE, COL_ITEM);

        show_item(rt, ROW_INCREMENT, "<I>ncrement Value");
        pos_cursor(rt, ROW_INCREMENT, COL_VALUE);
        rt.console.printf(2, "%d", int(settings.increment));
        show_item(rt, ROW_BLOCK, "<M>aintain Blocking");
        pos_cursor(rt, ROW_BLOCK, COL_VALUE);
        rt.console.puts(2, settings.keep_blocking ? "YES" : "NO  ");
        show_item(rt, ROW_START, "<S>tarting Value");
        pos_cursor(rt, ROW_START, COL_VALUE);
        rt.console.printf(2, "%d", int(settings.start_value));
        show_item(rt, 19, "<H>elp or <?>");
        show_item(rt, 20, "<E>xit or <Esc>ape to DOS ");
        show_item(rt, 21, "<R>enumber file ");
        pos_cursor(rt, 10, 13);
        rt.console.puts(2, "Please type the first letter of the desired menu item:");
    }

    void change_source() {
        show_message(rt, MSG_ASK_SOURCE_NAME);
        if (!read(source_name, ROW_SOURCE, COL_VALUE)) return;
        show_value(rt, ROW_SOURCE, source_name);
        default_backup_name();
    }

    void change_backup() {
        ask_backup_name();
        if (ended) return;
        show_value(rt, ROW_BACKUP, backup_name);
        ask_backup_if_exists();
        if (ended) return;
        make_names_differ(MSG_NAMES_MUST_DIFFER_AMPERSAND);
    }

    // The allowed range on the message line, the entry at the value, then clamped.
    int16_t change_number(int row, int16_t current, int16_t min, int16_t max) {
        pos_cursor_clear(rt, ROW_MESSAGE, COL_ITEM);
        rt.console.printf(2, "The min & max values are %d & ", int(min));
        rt.console.printf(2, "%d (<CR>:  No change)", int(max));
        pos_cursor(rt, row, COL_VALUE);
        int16_t number = std::clamp(read_number(rt, current), min, max);
        show_value(rt, row, number);
        return number;
    }

    void toggle_blocking() {
        pos_cursor_clear(rt, ROW_BLOCK, COL_VALUE);
        settings.keep_blocking = !settings.keep_blocking;
        rt.console.puts(2, settings.keep_blocking ? "YES" : "NO");
    }

    void command_loop() {
        int choice = 0;
        while (choice != 'R' && choice != key_char::ENTER) {
            show_message(rt, "Your Choice:  R\b");
            choice = console_getche(rt.console);
            pos_cursor_clear(rt, ROW_MESSAGE, COL_ITEM);
            // Both codes of a cursor or function key are read before typed-ahead keys
            // are dropped, so its second code is not left for the next choice.
            if (choice == 0 || choice == 0xFF) {
                rt.keyboard.getch();
                choice = 0;
            }
            rt.keyboard.flush();
            rt.display.present();
            choice = fold_upper(choice);
            if (choice == 'F') {
                change_source();
                if (ended) return;
                choice = 'B';
            }
            switch (choice) {
            case 'B': change_backup(); break;
            case 'I':
                settings.increment = change_number(ROW_INCREMENT, settings.increment, INCREMENT_MIN, INCREMENT_MAX);
                break;
            case 'M': toggle_blocking(); break;
            case 'S':
                settings.start_value = change_number(ROW_START, settings.start_value, START_MIN, START_MAX);
                break;
            case 'H':
            case '?':
                clear_below(rt, 9);
                show_help(rt);
                ended = MenuEnd::Left;
                break;
            case 'E':
            case key_char::ESC:
                show_message(rt, MSG_TERMINATED_BY_USER);
                ended = MenuEnd::Left;
                break;
            default: break;
            }
            if (ended) return;
        }
    }
};

}  // namespace

MenuEnd run_menu(Runtime& rt, Settings& settings) {
    rt.keyboard.set_end_handler([&rt] { input_ended_at_key(rt); });
    Menu menu{rt, settings, settings.source_name, settings.backup_name, std::nullopt};
    menu.first_drawing();
    if (menu.ended) return *menu.ended;
    // The values the command line took otherwise than written, each for 2 seconds.
    for (const std::string& note : settings.value_notes) {
        show_message(rt, note.c_str());
        delay_seconds(rt, 2);
        pos_cursor_clear(rt, ROW_MESSAGE, COL_ITEM);
    }
    menu.command_loop();
    return menu.ended.value_or(MenuEnd::Renumber);
}

}  // namespace kordix
