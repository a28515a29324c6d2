#include "stripper/printer_status.h"

#include <cstdio>
#include <optional>

#include "pc/input/keys.h"
#include "pc/devices/printer.h"
#include "pc/term/console.h"
#include "stripper/message_window.h"
#include "screen/runtime.h"

namespace veltra {

namespace {

const char msg_paper_out[] = "LPT1 reported out of paper.";
const char msg_check_printer[] = "Please check the printer.";
const char msg_io_error[] = "LPT1 I/O error reported.  Status Error = ";
const char msg_put_on_line[] = "Please put the printer ON LINE.";
const char msg_abort_ignore_retry[] = "<A>bort, <I>gnore, or <R>etry";

void show_error(MessageWindow& wn, unsigned status, bool paper_out) {
    if (paper_out) {
        wn.text(0, 17, msg_paper_out);
        wn.text(1, 18, msg_check_printer);
    } else {
        char shown[16];
        std::snprintf(shown, sizeof shown, "%xX", status);
        wn.text(0, 9, msg_io_error);
        wn.value(shown);
        wn.text(1, 15, msg_put_on_line);
    }
    wn.text(2, 16, msg_abort_ignore_retry);
    wn.bell();
}

}  // namespace

PrinterCheck check_printer(Runtime& rt, const PrinterStatusRead& read_status, const char* about) {
    std::optional<MessageWindow> window;
    for (;;) {
        uint8_t status = read_status();
        if (!printer_not_ready(status)) return PrinterCheck::Ready;  // an open window closes as it goes
        // Over the main window's prompt box, where the warnings appear. No cursor
        // following: the cursor stays hidden while the window waits. After a retry
        // the window stands cleared for the new text.
        if (!window) {
            window.emplace(rt, " PRINTER ERROR ", false);
            window->about(about);
        }
        if (!window->opened()) {
            rt.console.puts(1, "Unable to open Printer Error window.\n");
            return PrinterCheck::NoWindow;
        }
        show_error(*window, status, printer_paper_out(status));
        if (window->answered_without_terminal("Abort")) return PrinterCheck::Abort;
        window->tell();
        for (bool retry = false; !retry;) {
            switch (v_getch(rt.windows) & 0xFF) {
            case 'I':
            case 'i':
                return PrinterCheck::Ignore;
            case 'A':
            case 'a':
            case key_char::ESC:
                return PrinterCheck::Abort;
            case 'R':
            case 'r':
            case key_char::ENTER:
                window->clear();
                retry = true;
                break;
            default:
                break;  // any other key changes nothing
            }
        }
    }
}

}  // namespace veltra
