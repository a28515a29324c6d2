// The source and target names: asked for in the entry fields, normalised, shown, and
// checked (the source must exist, the target must differ from it and is overwritten
// only with the user's consent).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "pc/term/console.h"
#include "pc/dos/dosfile.h"
#include "pc/dos/file_name.h"
#include "pc/dos/name_completion.h"
#include "pc/input/keys.h"
#include "pc/term/cp437.h"
#include "screen/exit.h"
#include "screen/screen.h"
#include "stripper/message_window.h"
#include "stripper/veltra.h"

namespace veltra {

namespace {

// The most bytes a typed name holds; a longer name (from the command line, or derived
// from one) is kept whole when it is accepted.
constexpr size_t TYPED_NAME_MAX = 127;

// A name longer than its field shows its end, cut at the left with a '«' (CP437 0xAE),
// never wrapped: the end is what tells one file from another.
void show_name(Runtime& rt, int row, const char* name) {
    std::string shown = cp437_from_utf8(name);
    if (shown.size() > layout::FIELD_LEN) shown = "\xAE" + shown.substr(shown.size() - (layout::FIELD_LEN - 1));
    write_main_at(rt, row, layout::VALUE_COL, layout::FIELD_FILL.text);
    write_main_at(rt, row, layout::VALUE_COL, shown.c_str());
}

// Tab in a name field: the name completed from its directory; a second Tab with
// several matches shows them on the message row.
std::string complete_name(Runtime& rt, const std::string& typed, bool again) {
    NameCompletion done = name_complete(typed);
    if (again && done.matches.size() > 1) {
        std::string shown;
        for (const std::string& m : done.matches) shown += (shown.empty() ? "" : "  ") + m;
        write_main_at(rt, layout::PROMPT_MIDDLE, layout::PROMPT_COL, msg_blank_line);
        shown.resize(std::min(shown.size(), size_t(layout::PROMPT_WIDTH)));
        write_main_at(rt, layout::PROMPT_MIDDLE, layout::PROMPT_COL, cp437_from_utf8(shown.c_str()).c_str());
    }
    return done.text;
}

// The entry field shows 24 positions and scrolls sideways over a name of up to 127
// bytes (longer when the buffer already holds a longer one). A typed name loses its
// trailing blanks. False when the entry gives no name: the field was left empty or the
// name begins with a blank.
bool enter_name(Runtime& rt, int row, char* buffer) {
    std::string text = buffer;
    WnNameField how{int(layout::FIELD_LEN), std::max(TYPED_NAME_MAX, text.size()),
                    [&rt](const std::string& typed, bool again) { return complete_name(rt, typed, again); }};
    wn_input_name(rt.veltra.main_window, row, layout::VALUE_COL, layout::FIELD_SHADE, layout::main_text_attr(rt.veltra.blue), text, how);
    std::snprintf(buffer, VELTRA_NAME_SIZE, "%s", text.c_str());
    if (text.size() > layout::FIELD_LEN) show_name(rt, row, buffer);  // by its end, as the menu shows it
    return buffer[0] != ' ' && buffer[0] != '\0';
}

// The '.' of a name without extension (none for the serial line, COM1, as target,
// nor for a standard stream).
void add_dot(char* name, bool allow_com1) {
    if (!(allow_com1 && is_com1(name)) && !is_stream_name(name)) file_name_add_dot(name, VELTRA_NAME_MAX);
}

// The buffer has room for the longest name and a new extension.
constexpr size_t NAME_ROOM = VELTRA_NAME_SIZE - 1;

}  // namespace

void set_new_ext(char* name, const char* ext) { file_name_set_ext(name, ext, NAME_ROOM); }

void ask_source(Runtime& rt, Settings& settings) {
    write_main_at(rt, layout::PROMPT_MIDDLE, layout::PROMPT_COL, "   Please type a new CNC script file name for processing.   ");
    while (!enter_name(rt, layout::SOURCE_ROW, settings.source_name)) {
    }
    write_main_at(rt, layout::PROMPT_MIDDLE, layout::PROMPT_COL, msg_blank_line);
}

void show_source(Runtime& rt, Settings& settings) {
    add_dot(settings.source_name, false);
    show_name(rt, layout::SOURCE_ROW, settings.source_name);
}

MenuEnd check_source(Runtime& rt, Settings& settings) {
    while (!is_stream_name(settings.source_name) && !dosfile_exists(settings.source_name)) {
        FileReply reply = ask_file_reply(rt, settings.source_name, FileQuestion::MissingSource);
        if (reply == FileReply::Abort) return MenuEnd::Aborted;
        if (reply == FileReply::NoWindow) return MenuEnd::NoWindow;
        if (reply == FileReply::NewName) {
            ask_source(rt, settings);
            show_source(rt, settings);
        }
    }
    return MenuEnd::Go;
}

void ask_target(Runtime& rt, Settings& settings) {
    write_main_at(rt, layout::PROMPT_TOP, layout::PROMPT_COL, "Please type the name of the transmittable (274 format) file.");
    write_main_at(rt, layout::PROMPT_MIDDLE, layout::PROMPT_COL, "     Strike the \"Enter\" or \"<CR>\" key to accept default.   ");
    write_main_at(rt, layout::PROMPT_BOTTOM, layout::PROMPT_COL, "     Use \"COM1\" to directly transmit the formatted file     ");
    while (!enter_name(rt, layout::TARGET_ROW, settings.target_name)) {
    }
    for (int row = layout::PROMPT_TOP; row <= layout::PROMPT_BOTTOM; ++row)
        write_main_at(rt, row, layout::PROMPT_COL, msg_blank_line);
}

void check_target(Runtime& rt, Settings& settings) {
    char* target_name = settings.target_name;
    const char* source_name = settings.source_name;
    add_dot(target_name, true);
    show_name(rt, layout::TARGET_ROW, target_name);
    if (is_stream_name(target_name)) return;
    NameApart step = file_name_keep_apart(target_name, source_name, 0, NAME_ROOM, false);
    if (step == NameApart::Apart) return;
    warn_same_names(rt, !settings.go_at_once, source_name);
    for (int steps = 1; step == NameApart::Renamed; ++steps)
        step = file_name_keep_apart(target_name, source_name, steps, NAME_ROOM, false);
    show_name(rt, layout::TARGET_ROW, target_name);
}

MenuEnd check_target_exists(Runtime& rt, Settings& settings) {
    while (!is_stream_name(settings.target_name) && dosfile_exists(settings.target_name)) {
        FileReply reply = ask_file_reply(rt, settings.target_name, FileQuestion::ExistingTarget);
        if (reply == FileReply::Abort) return MenuEnd::Aborted;
        if (reply == FileReply::NoWindow) return MenuEnd::NoWindow;
        if (reply == FileReply::Overwrite) break;
        if (reply == FileReply::NewName) {
            ask_target(rt, settings);
            check_target(rt, settings);
        }
    }
    return MenuEnd::Go;
}

FileReply ask_file_reply(Runtime& rt, const char* name, FileQuestion question) {
    const int mode = question == FileQuestion::MissingSource ? 0 : 1;
    static const char* const prompts[2] = {
        "         (N)ew Source filename or (A)bort program:  (N) ",
        "          (O)verwrite, (N)ew filename, or (A)bort:  (O) ",
    };
    MessageWindow wn(rt, " WARNING ");
    if (!wn.opened()) return FileReply::NoWindow;
    wn.text(0, 0, mode == 0 ? "              Source file " : "              Target file ");
    wn.value(name, 16);  // the words after the name stay whole
    wn.text(mode == 0 ? " does not exist." : " already exists.");
    if (wn.answered_without_terminal("Abort")) return FileReply::Abort;
    wn.tell();  // the question, before its key is awaited
    wn.text(1, 0, prompts[mode]);
    wn.locate(1, 53);
    for (;;) {
        wn.bell();
        char key = char(v_getch(rt.windows) & 0xFF);
        if (key == 'A' || key == 'a' || key == key_char::ESC) {
            wn.keep_for_the_end();  // the abort ends the run
            return FileReply::Abort;
        }
        if (key == 'N' || key == 'n' || (key == key_char::ENTER && mode == 0)) return FileReply::NewName;
        if (mode == 1 && (key == 'O' || key == 'o' || key == key_char::ENTER)) return FileReply::Overwrite;
        wn.text(1, 0, "               Illegal reply.  Please try again.        ");
        wn.text(2, 0, prompts[mode]);
        wn.locate(2, 53);
    }
}

void warn_same_names(Runtime& rt, bool interactive, const char* source_name) {
    MessageWindow wn(rt, " WARNING ");
    if (!wn.opened()) return;
    wn.about(source_name);
    wn.text(1, 5, "The Source and Target file names MUST be different!");
    wn.bell();
    if (interactive) delay_seconds(rt, 3);
    wn.text(2, 18, "Renaming the Target file.");
    if (interactive) {
        rt.console.puts(1, "\a");
        delay_seconds(rt, 3);
    } else {
        delay_seconds(rt, 2);
    }
}

}  // namespace veltra
