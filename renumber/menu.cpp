// The interactive menu on the plain screen: the header and the settings list, the
// names asked for where the command line gave none, and the one-letter commands.
// It returns when the run is to start; help and exit end the program here.
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "pc/input/console.h"
#include "pc/term/display.h"
#include "pc/dos/dosfile.h"
#include "pc/input/keyboard.h"
#include "renumber/kordix.h"
#include "screen/screen.h"

namespace kordix {
namespace {

constexpr int ROW_SOURCE = 14, ROW_BACKUP = 15, ROW_INCR = 16, ROW_BLOCK = 17, ROW_START = 18;
constexpr int ROW_MESSAGE = 23, COL_ITEM = 17, COL_VALUE = 49;
constexpr int KEY_ENTER = 13, KEY_ESC = 27;

void put_at(int row, int col, const char* text) {
    vPosCursorClear(row, col);
    console_puts(2, text);
}
void item(int row, const char* text) { put_at(row, COL_ITEM, text); }
void value(int row, const char* text) { put_at(row, COL_VALUE, text); }
void value(int row, int16_t number) {
    vPosCursorClear(row, COL_VALUE);
    console_printf(2, "%d", int(number));
}
void message(const char* text) { put_at(ROW_MESSAGE, COL_ITEM, text); }

int fold(int c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

struct Menu {
    char* sfile;
    char* tfile;
    char* ext;
    int16_t& start_val;
    int16_t& incrval;
    bool& fSaveBlock;

    void ask_backup_if_exists() {
        if (dosfile_exists(tfile)) get_OK_for_backup(tfile);
    }

    // While the backup names the source, it takes the extension 000, then ~~~.
    void make_names_differ(const char* warning) {
        bool first = true;
        while (same_names(tfile, sfile)) {
            message(warning);
            vDelay(2);
            keyboard_flush();
            char before[NAME_BUF_SIZE];
            std::strcpy(before, tfile);
            std::strcpy(ext, first ? "000" : "~~~");
            set_ext(tfile, ext);
            value(ROW_BACKUP, tfile);
            // A name that ~~~ no longer changes differs from the source's in case
            // only: the run itself refuses a backup that is the source.
            bool stuck = !first && std::strcmp(before, tfile) == 0;
            first = false;
            if (dosfile_exists(tfile))
                get_OK_for_backup(tfile);
            else if (stuck)
                break;
            value(ROW_BACKUP, tfile);
        }
    }

    void ask_backup_name() {
        message("New name for (unrenumbered) original (<CR> ");
        console_puts(2, "accepts default)");
        vPosCursor(ROW_BACKUP, COL_VALUE);
        read_name(tfile);
    }

    void first_drawing() {
        vHeader();
        put_at(12, 18, "ITEM TO CHANGE:");
        put_at(12, 47, "DEFAULT:");
        item(ROW_SOURCE, "<F>ilename of source");
        vPosCursor(ROW_SOURCE, COL_VALUE);
        console_puts(2, sfile);
        if (std::strcmp(sfile, pzNoSource) == 0) {
            message("Please type the new source (original) filename.");
            do vPosCursor(ROW_SOURCE, COL_VALUE);
            while (!read_name(sfile));
            keyboard_flush();
            value(ROW_SOURCE, sfile);
        }
        item(ROW_BACKUP, "<B>ackup filename");
        if (std::strcmp(tfile, pzNoBackup) == 0) {
            std::strcpy(tfile, sfile);
            set_ext(tfile, "org");
            value(ROW_BACKUP, tfile);
            ask_backup_name();
        }
        value(ROW_BACKUP, tfile);
        ask_backup_if_exists();
        make_names_differ("The source and backup file names MUST be different! ");
        vPosCursorClear(ROW_MESSAGE, COL_ITEM);

        item(ROW_INCR, "<I>ncrement Value");
        vPosCursor(ROW_INCR, COL_VALUE);
        console_printf(2, "%d", int(incrval));
        item(ROW_BLOCK, "<M>aintain Blocking");
        vPosCursor(ROW_BLOCK, COL_VALUE);
        console_puts(2, fSaveBlock ? "YES" : "NO  ");
        item(ROW_START, "<S>tarting Value");
        vPosCursor(ROW_START, COL_VALUE);
        console_printf(2, "%d", int(start_val));
        item(19, "<H>elp or <?>");
        item(20, "<E>xit or <Esc>ape to DOS ");
        item(21, "<R>enumber file ");
        vPosCursor(10, 13);
        console_puts(2, "Please type the first letter of the desired menu item:");
    }

    void change_source() {
        message("Please type the new source (original) filename.");
        vPosCursor(ROW_SOURCE, COL_VALUE);
        read_name(sfile);
        value(ROW_SOURCE, sfile);
        std::strcpy(tfile, sfile);
        set_ext(tfile, "org");
        value(ROW_BACKUP, tfile);
    }

    void change_backup() {
        ask_backup_name();
        value(ROW_BACKUP, tfile);
        ask_backup_if_exists();
        make_names_differ("The source & backup file names MUST be different! ");
    }

    // The allowed range on the message line, the entry at the value, then clamped.
    int16_t change_number(int row, int16_t current, int16_t min, int16_t max) {
        vPosCursorClear(ROW_MESSAGE, COL_ITEM);
        console_printf(2, "The min & max values are %d & ", int(min));
        console_printf(2, "%d (<CR>:  No change)", int(max));
        vPosCursor(row, COL_VALUE);
        int16_t number = iMinMax(getnum_def(current), min, max);
        value(row, number);
        return number;
    }

    void toggle_blocking() {
        vPosCursorClear(ROW_BLOCK, COL_VALUE);
        fSaveBlock = !fSaveBlock;
        console_puts(2, fSaveBlock ? "YES" : "NO");
    }

    void command_loop() {
        int choice = 0;
        while (choice != 'R' && choice != KEY_ENTER) {
            message("Your Choice:  R\b");
            choice = keyboard_getche();
            vPosCursorClear(ROW_MESSAGE, COL_ITEM);
            // Both codes of a cursor or function key are read before typed-ahead keys
            // are dropped, so its second code is not left for the next choice.
            if (choice == 0 || choice == 0xFF) {
                keyboard_getch();
                choice = 0;
            }
            keyboard_flush();
            display_present();
            choice = fold(choice);
            if (choice == 'F') {
                change_source();
                choice = 'B';
            }
            switch (choice) {
            case 'B': change_backup(); break;
            case 'I': incrval = change_number(ROW_INCR, incrval, INCR_MIN, INCR_MAX); break;
            case 'M': toggle_blocking(); break;
            case 'S': start_val = change_number(ROW_START, start_val, START_MIN, START_MAX); break;
            case 'H':
            case '?':
                vClearBelow(9);
                help_screen();
                std::exit(0);
            case 'E':
            case KEY_ESC:
                message("KORDIX terminated by user. ");
                std::exit(0);
            default: break;
            }
        }
    }
};

}  // namespace

void run_menu(char* sfile, char* tfile, char* ext, int16_t& start_val, int16_t& incrval, bool& fSaveBlock) {
    keyboard_set_end_handler(input_ended_at_key);
    Menu menu{sfile, tfile, ext, start_val, incrval, fSaveBlock};
    menu.first_drawing();
    menu.command_loop();
}

}  // namespace kordix
