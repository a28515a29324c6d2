#include "stripper/printer_status.h"

#include "pc/term/console.h"
#include "pc/devices/printer.h"
#include "window/window.h"

uint8_t (*read_printer_status)() = printer_status;

namespace {

constexpr unsigned PAPER_OUT_MASK = 0x20;
constexpr unsigned IO_ERROR_MASK = 0x08;
constexpr unsigned NOT_BUSY_MASK = 0x80;  // set when the printer is not busy

const char msg_paper_out[] = "LPT1 reported out of paper.";
const char msg_check_printer[] = "Please check the printer.";
const char msg_io_error[] = "LPT1 I/O error reported.  Status Error = ";
const char msg_put_on_line[] = "Please put the printer ON LINE.";
const char msg_abort_ignore_retry[] = "<A>bort, <I>gnore, or <R>etry";

void show_error(wcb* wn, unsigned status, bool paper_out) {
    wn_titla(wn, " PRINTER ERROR ", 0xF4);
    if (paper_out) {
        wn_locate(wn, 0, 17);
        wn_printf(wn, msg_paper_out);
        wn_locate(wn, 1, 18);
        wn_printf(wn, msg_check_printer);
    } else {
        wn_locate(wn, 0, 9);
        wn_printf(wn, msg_io_error);
        wn_printf(wn, "%xX", status);
        wn_locate(wn, 1, 15);
        wn_printf(wn, msg_put_on_line);
    }
    wn_locate(wn, 2, 16);
    wn_printf(wn, msg_abort_ignore_retry);
    wn_printf(wn, "\a");
}

}  // namespace

int check_printer() {
    wcb* window = nullptr;
    int retries = 0;
    for (;;) {
        unsigned status = read_printer_status();
        bool paper_out = (status & PAPER_OUT_MASK) != 0;
        bool not_ready = paper_out || (status & IO_ERROR_MASK) || !(status & NOT_BUSY_MASK);
        if (!not_ready) {
            if (retries != 0) wn_close(window);
            return 1;
        }
        if (retries == 0) {
            // Over the main window's prompt box, where the warnings appear. No cursor
            // following: the cursor stays hidden while the window waits.
            window = wn_open(800, 19, 9, 60, 3, 0x74, 0x74);
        } else {
            wn_clr(window);
        }
        if (window == nullptr) {
            console_puts(1, "Unable to open Printer Error window.\n");
            return 0;
        }
        show_error(window, status, paper_out);
        for (bool retry = false; !retry;) {
            switch (v_getch() & 0xFF) {
            case 'I':
            case 'i':
                wn_close(window);
                return 2;
            case 'A':
            case 'a':
            case 27:
                wn_close(window);
                return -1;
            case 'R':
            case 'r':
            case 13:
                wn_clr(window);
                ++retries;
                retry = true;
                break;
            default:
                break;  // any other key changes nothing
            }
        }
    }
}
