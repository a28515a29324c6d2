// The print stage after the report: the source and/or the target as listings on the
// printer, then a report of a printer that failed while printing.
#include <cstring>
#include <string>

#include "stripper/print_stage.h"

#include "pc/term/console.h"
#include "pc/term/cp437.h"
#include "pc/term/display.h"
#include "pc/devices/printer.h"
#include "screen/screen.h"
#include "stripper/message_window.h"
#include "stripper/print_file.h"
#include "stripper/veltra.h"

namespace veltra {

namespace {

const char msg_printing_source[] = "      Printing Source file ";
const char msg_printing_target[] = "      Printing Target file ";
const char msg_cannot_print[] = "         VELTRA unable to print on ";
const char msg_printer_is_source[] = "It is the source file.";
const char msg_printer_is_target[] = "It is the target file.";

// Bytes that never reached the printer, a print command that failed, or a printer
// refused, are told in the printer error window's place and look.
void report_printer_fault(Runtime& rt, const char* reason) {
    MessageWindow wn(rt, " PRINTER ERROR ");
    if (!wn.opened()) {
        rt.console.puts(1, "Unable to open Printer Error window.\n");
        return;
    }
    wn.text(1, 0, msg_cannot_print);
    wn.value(rt.printer.name());
    wn.text(2, 0, "     ");
    wn.value(reason);
    wn.bell();
    wn.tell();
    delay_seconds(rt, 10);
}

void print_one(Runtime& rt, const char* prompt, const char* name) {
    wn_locate(rt.veltra.main_window, layout::PROMPT_MIDDLE, layout::PROMPT_COL);
    wn_printf(rt.veltra.main_window, "%s%s to LPT1.", prompt, cp437_from_utf8(name).c_str());
    rt.display.present();  // shown while the printer takes the listing
    int read_error = 0;
    print_file(rt, name, &read_error);
    write_main_at(rt, layout::PROMPT_MIDDLE, layout::PROMPT_COL, msg_blank_line);
    if (read_error) report_printer_fault(rt, (std::string(std::strerror(read_error)) + " reading " + name).c_str());
}

// The listings asked for: a standard stream was read or written once, as it went,
// and has none.
struct Listings {
    bool source, target;
    bool target_file;  // the run writes a target file (printed or not)
    bool any() const { return source || target; }
};
Listings listings(const Settings& settings) {
    bool target = writes_target_file(settings) && !is_stream_name(settings.target_name);
    return {settings.print_source && !is_stream_name(settings.source_name), target && settings.print_target, target};
}

}  // namespace

const char* print_refusal(const Runtime& rt, const Settings& settings) {
    Listings asked = listings(settings);
    if (!asked.any()) return nullptr;
    // A printer that is one of the run's files would overwrite it: nothing is sent.
    return rt.printer.is_file(settings.source_name)                            ? msg_printer_is_source
           : asked.target_file && rt.printer.is_file(settings.target_name) ? msg_printer_is_target
                                                                           : nullptr;
}

bool print_stage(Runtime& rt, const Settings& settings, const char* refused_before) {
    Listings asked = listings(settings);
    if (!asked.any()) return true;
    const char* refused = refused_before ? refused_before : print_refusal(rt, settings);
    if (refused) {
        report_printer_fault(rt, refused);
        return false;
    }
    if (asked.source) print_one(rt, msg_printing_source, settings.source_name);
    if (asked.target) print_one(rt, msg_printing_target, settings.target_name);
    if (!rt.printer.close()) report_printer_fault(rt, rt.printer.fault());
    return true;
}

}  // namespace veltra
