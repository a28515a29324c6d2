/*
 * Small helpers the screens share for main-window text and file names, and the fixed texts they
 * show.
 */
#include "stripper/veltra.h"

#include <cstring>
#include <strings.h>

#include "pc/dos/dosfile.h"

namespace veltra {

void write_main_at(Runtime& rt, int row, int col, const char* text) {
    wn_locate(rt.veltra.main_window, row, col);
    wn_printf(rt.veltra.main_window, "%s", text);
}

bool is_com1(const char* name) { return strcasecmp(name, "COM1") == 0; }

bool writes_target_file(const Settings& settings) { return !is_com1(settings.target_name); }

bool is_stream_name(const char* name) { return std::strcmp(name, "-") == 0 || dosfile_standard_stream(name) >= 0; }

// Any name but "-" comes back as the same pointer, so the result lives only as long as the
// caller's text.
const char* open_name(const char* name, bool target) {
    if (std::strcmp(name, "-") != 0) return name;
    return target ? "/dev/stdout" : "/dev/stdin";
}

// The target buffer must have room for the whole source name. A source of "-" stays "-", which
// open_name then turns into standard output.
void default_target(Settings& settings) {
    std::strcpy(settings.target_name, settings.source_name);
    if (std::strcmp(settings.source_name, "-") != 0) set_new_ext(settings.target_name, "274");
}

const char msg_blank_line[] = "                                                            ";
const char msg_what_it_is[] = "     EIA-274D CNC/NC Script File Stripping Utility";
const char msg_notice[] = "   Free software for the shop floor.  Use at your own risk.";
const char msg_title[] = " VELTRA Version 1.03 ";
const char msg_usage[] = "USAGE: VELTRA [source.ext] [target.ext] [/P(S/T)] [/X] [/G] [?]";

}  // namespace veltra
