// The menu screen: drawn in every run, it completes and checks the file names and shows
// the settings; its key loop lets the user change them until G or Enter.
#include <cstring>
#include <string>

#include "pc/dos/fold.h"
#include "pc/input/keys.h"
#include "screen/exit.h"
#include "screen/screen.h"
#include "stripper/veltra.h"

namespace veltra {

namespace {
// Each name label comes in two forms of equal length, so the one with its key letter covers the
// plain one exactly. The labels with a value after them are 34 characters long: from LABEL_COL 11
// they end just before VALUE_COL 45.
const char msg_menu_source[] = "  Source (CNC script) file name:  ";
const char msg_menu_source_key[] = "<S>ource (CNC script) file name:  ";
const char msg_menu_target[] = "  Target (274 format) file name:  ";
const char msg_menu_target_key[] = "<T>arget (274 format) file name:  ";
const char msg_menu_copy[] = "<C>opy target file to COM1  . . . ";
const char msg_menu_print_source[] = "<P>rint <S>ource file to LPT1 . . ";
const char msg_menu_print_target[] = "<P>rint <T>arget file to LPT1 . . ";
const char msg_menu_restart[] = "Restart the send from . . . . . . ";
const char msg_menu_exit[] = "<E>xit or <ESC>ape to abort program";
const char msg_menu_help[] = "<H>elp or <?> (aborts program)";
const char msg_menu_go[] = "<G>o process source file (Default option)";
const char box_top[] =
    "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB";
const char box_side[] = "\xBA                                                            \xBA";
const char box_bottom[] =
    "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC";
// The G stands at offset 56; written from PROMPT_COL 9 it falls on column 65, which is CHOICE_COL.
// The cursor then rests on the default's letter, so a change of wording here has to keep that
// offset.
const char msg_choose_action[] = "   Please type the first letter of the desired action:  G   ";
const char msg_copy_toggles[] = "        Toggles either ON or OFF.   ON if target = COM1     ";
const char msg_print_which[] = "An \"S\" will toggle the source; a \"T\" will toggle the target.";
const char msg_print_source_only[] = "           Please type an \"S\" to toggle the source.       ";

// The value text of a switch: both three characters, so a new one covers the old.
const char* value_text(bool flag) { return flag ? "YES" : "NO\xB0"; }

// Overwrites the value alone, at the column where draw_switch's label ends.
void draw_yes_no(Runtime& rt, int row, bool flag) { write_main_at(rt, row, layout::VALUE_COL, value_text(flag)); }

// A menu line: its label and the switch's value after it.
void draw_switch(Runtime& rt, int row, const char* label, bool flag) {
    wn_locate(rt.veltra.main_window, row, layout::LABEL_COL);
    wn_printf(rt.veltra.main_window, "%s%s", label, value_text(flag));
}

}  // namespace

// Draws the menu from top to bottom, settling the source name before the target and both before
// the switches, since each step builds on the one above. settings is changed in place, also when
// the menu ends early. Any check that gives something other than Go ends the menu at once with
// that result.
MenuEnd menu_screen(Runtime& rt, Settings& settings) {
    char* source_name = settings.source_name;
    char* target_name = settings.target_name;
    write_main_at(rt, layout::HEAD_ROW, layout::ITEM_HEAD_COL, "MENU ACTION ITEM");
    write_main_at(rt, layout::HEAD_ROW, layout::VALUE_HEAD_COL, "DEFAULT VALUE");
    write_main_at(rt, layout::BOX_TOP, layout::BOX_COL, box_top);
    for (int row = layout::PROMPT_TOP; row <= layout::PROMPT_BOTTOM; ++row) write_main_at(rt, row, layout::BOX_COL, box_side);
    write_main_at(rt, layout::BOX_BOTTOM, layout::BOX_COL, box_bottom);

    write_main_at(rt, layout::SOURCE_ROW, layout::LABEL_COL, msg_menu_source);
    if (source_name[0] == '\0') ask_source(rt, settings);
    show_source(rt, settings);
    if (MenuEnd end = check_source(rt, settings); end != MenuEnd::Go) return end;

    write_main_at(rt, layout::TARGET_ROW, layout::LABEL_COL, msg_menu_target);
    if (target_name[0] == '\0') {
        // The default is made from the source name, which is why the source is asked for and
        // checked first. Filling it in before the question also gives a go_at_once run its target
        // without asking.
        default_target(settings);
        if (!settings.go_at_once) ask_target(rt, settings);
    }
    check_target(rt, settings);
    // A go_at_once run skips this check, though check_target has still looked at the name.
    if (!settings.go_at_once)
        if (MenuEnd end = check_target_exists(rt, settings); end != MenuEnd::Go) return end;

    // The key letters appear only now, when both names are settled and the menu is about to take
    // keys.
    write_main_at(rt, layout::SOURCE_ROW, layout::LABEL_COL, msg_menu_source_key);
    write_main_at(rt, layout::TARGET_ROW, layout::LABEL_COL, msg_menu_target_key);
    // Sending to COM1 is the copy itself, so that switch is forced on before it is drawn.
    if (is_com1(target_name)) settings.transmit = true;
    draw_switch(rt, layout::COPY_ROW, msg_menu_copy, settings.transmit);
    draw_switch(rt, layout::PRINT_SOURCE_ROW, msg_menu_print_source, settings.print_source);
    // With COM1 as target there is no file to print, so NO is shown. This changes only what is
    // drawn, not the setting.
    draw_switch(rt, layout::PRINT_TARGET_ROW, msg_menu_print_target, settings.print_target && !is_com1(target_name));
    if (settings.restarting()) {
        // Row 12 is free: a restart shows where it begins (set on the command line).
        std::string where = settings.restart_where();
        write_main_at(rt, layout::RESTART_ROW, layout::LABEL_COL, msg_menu_restart);
        wn_locate(rt.veltra.main_window, layout::RESTART_ROW, layout::VALUE_COL);
        // Cut to 24 characters, the width of a name field, so a long restart text can't run on
        // across the screen.
        wn_printf(rt.veltra.main_window, "%.*s", int(layout::FIELD_LEN), where.c_str());
    }
    write_main_at(rt, layout::EXIT_ROW, layout::LABEL_COL, msg_menu_exit);
    write_main_at(rt, layout::HELP_ROW, layout::LABEL_COL, msg_menu_help);
    write_main_at(rt, layout::GO_ROW, layout::LABEL_COL, msg_menu_go);

    // Starting with G skips the key loop, but the screen above has been drawn all the same.
    char action = settings.go_at_once ? 'G' : '\0';
    while (action != 'G' && action != key_char::ENTER) {
        write_main_at(rt, layout::PROMPT_MIDDLE, layout::PROMPT_COL, msg_choose_action);
        wn_locate(rt.veltra.main_window, layout::PROMPT_MIDDLE, layout::CHOICE_COL);
        unsigned key = v_getch(rt.windows);
        // Only the low byte is kept as the character; what the key's upper bits hold is dropped.
        action = char(key & 0xFF);
        write_main_at(rt, layout::PROMPT_MIDDLE, layout::PROMPT_COL, msg_blank_line);
        // 255 is treated like 0, as no action, and the loop comes round to the prompt again.
        if (action == '\0' || (unsigned char)action == 255) action = '\0';
        action = fold_upper(action);
        if (action == 'G' || action == key_char::ENTER) break;
        // The steps below chain by rewriting action. S goes on as T, since a new source needs a
        // new target, and T goes on as C when the target is COM1. Their order in the loop matters:
        // S, then COM1 typed as target, ends with copy on and target printing off in a single
        // pass.
        if (action == 'S') {
            ask_source(rt, settings);
            show_source(rt, settings);
            if (MenuEnd end = check_source(rt, settings); end != MenuEnd::Go) return end;
            // Replaces whatever target was set before, even one typed by hand.
            default_target(settings);
            action = 'T';
        }
        if (action == 'T') {
            ask_target(rt, settings);
            check_target(rt, settings);
            if (MenuEnd end = check_target_exists(rt, settings); end != MenuEnd::Go) return end;
            if (is_com1(target_name)) action = 'C';
        }
        if (action == 'C') {
            // With COM1 as target, C can't switch the copy off; it only sets it to YES again.
            if (is_com1(target_name)) {
                settings.transmit = true;
                write_main_at(rt, layout::COPY_ROW, layout::VALUE_COL, "YES");
            } else {
                settings.transmit = !settings.transmit;
                draw_yes_no(rt, layout::COPY_ROW, settings.transmit);
                write_main_at(rt, layout::PROMPT_MIDDLE, layout::PROMPT_COL, msg_copy_toggles);
                // Holds the note for three seconds, because the next pass writes the prompt over
                // the same line.
                delay_seconds(rt, 3);
            }
        }
        // COM1 also enters here without P, to switch target printing off. No second key is read
        // then, and which stays 0.
        if (action == 'P' || is_com1(target_name)) {
            char which = '\0';
            if (action == 'P') {
                write_main_at(rt, layout::PROMPT_MIDDLE, layout::PROMPT_COL, is_com1(target_name) ? msg_print_source_only : msg_print_which);
                which = char(v_getch(rt.windows) & 0xFF);
            }
            // The second key is not folded to upper case, hence both letters. A key that is
            // neither S nor T leaves the source switch alone.
            if (which == 'S' || which == 's') {
                settings.print_source = !settings.print_source;
                draw_yes_no(rt, layout::PRINT_SOURCE_ROW, settings.print_source);
            }
            if (which == 'T' || which == 't' || is_com1(target_name)) {
                // False for COM1 whatever it was; otherwise the switch is turned over.
                settings.print_target = !is_com1(target_name) && !settings.print_target;
                draw_yes_no(rt, layout::PRINT_TARGET_ROW, settings.print_target);
            }
        }
        if (action == 'E' || action == key_char::ESC) return MenuEnd::Exit;
        if (action == 'H' || action == '?') return MenuEnd::Help;
    }
    return MenuEnd::Go;
}

// Returns only for Go. The other cases carry no break, so each call in them has to end the run;
// one that came back would fall into the next case.
void end_unless_going(Runtime& rt, MenuEnd end) {
    switch (end) {
    case MenuEnd::Go: return;
    case MenuEnd::Exit: exit_program(rt, VeltraStatus::Done);
    case MenuEnd::Help: exit_to_help(rt, VeltraStatus::Done, false);
    case MenuEnd::Aborted: exit_program(rt, VeltraStatus::Failed);
    case MenuEnd::NoWindow:
        // A warning window that can't be opened leaves no way to ask.
        exit_with_message(rt, VeltraStatus::Failed, 2, "\nUnable to open Warning Window.  Program aborted.\n");
    }
}

}  // namespace veltra
