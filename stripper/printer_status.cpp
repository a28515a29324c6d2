#include "stripper/printer_status.h"

#include "pc/input/console.h"
#include "pc/devices/printer.h"
#include "window/window.h"

uint8_t (*pfnReadPrinterStatus)() = printer_status;

namespace {

constexpr unsigned uPaperOutMask = 0x20;
constexpr unsigned uIOErrorMask = 0x08;
constexpr unsigned uPrnBusyMask = 0x80;  // set when the printer is not busy

const char zMessagePaperOut[] = "LPT1 reported out of paper.";
const char zMessageCheckPrn[] = "Please check the printer.";
const char zMessageIOError[] = "LPT1 I/O error reported.  Status Error = ";
const char zMessageOnLine[] = "Please put the printer ON LINE.";
const char zMessageAIR[] = "<A>bort, <I>gnore, or <R>etry";

void vShowError(wcb* wn, unsigned uStatus, bool fPaperOut) {
    wn_titla(wn, " PRINTER ERROR ", 0xF4);
    if (fPaperOut) {
        wn_locate(wn, 0, 17);
        wn_printf(wn, zMessagePaperOut);
        wn_locate(wn, 1, 18);
        wn_printf(wn, zMessageCheckPrn);
    } else {
        wn_locate(wn, 0, 9);
        wn_printf(wn, zMessageIOError);
        wn_printf(wn, "%xX", uStatus);
        wn_locate(wn, 1, 15);
        wn_printf(wn, zMessageOnLine);
    }
    wn_locate(wn, 2, 16);
    wn_printf(wn, zMessageAIR);
    wn_printf(wn, "\a");
}

}  // namespace

int iGetPrinterStatus() {
    wcb* pWnPrnErr = nullptr;
    int iLoopValue = 0;
    for (;;) {
        unsigned uStatus = pfnReadPrinterStatus();
        bool fPaperOut = (uStatus & uPaperOutMask) != 0;
        bool fPrnError = fPaperOut || (uStatus & uIOErrorMask) || !(uStatus & uPrnBusyMask);
        if (!fPrnError) {
            if (iLoopValue != 0) wn_close(pWnPrnErr);
            return 1;
        }
        if (iLoopValue == 0) {
            // Over the main window's prompt box, where the warnings appear. No cursor
            // following: the cursor stays hidden while the window waits.
            pWnPrnErr = wn_open(800, 19, 9, 60, 3, 0x74, 0x74);
        } else {
            wn_clr(pWnPrnErr);
        }
        if (pWnPrnErr == nullptr) {
            console_puts(1, "Unable to open Printer Error window.\n");
            return 0;
        }
        vShowError(pWnPrnErr, uStatus, fPaperOut);
        for (bool fRetry = false; !fRetry;) {
            switch (v_getch() & 0xFF) {
            case 'I':
            case 'i':
                wn_close(pWnPrnErr);
                return 2;
            case 'A':
            case 'a':
            case 27:
                wn_close(pWnPrnErr);
                return -1;
            case 'R':
            case 'r':
            case 13:
                wn_clr(pWnPrnErr);
                ++iLoopValue;
                fRetry = true;
                break;
            default:
                break;  // any other key changes nothing
            }
        }
    }
}
