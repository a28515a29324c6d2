// The print stage after the report: the source and/or the target as listings on the
// printer, then a report of a printer that failed while printing.
#include "stripper/print_stage.h"

#include "pc/input/console.h"
#include "pc/term/display.h"
#include "pc/devices/printer.h"
#include "screen/screen.h"
#include "stripper/print_file.h"
#include "stripper/veltra.h"

namespace {

const char pzMsgPromptLPT1[] = "      Printing Source file ";
const char pzMsgPromptLPT2[] = "      Printing Target file ";
const char pzMsgPrnFailed[] = "         VELTRA unable to print on ";

void vPrintOne(const char* prompt, const char* name) {
    wn_locate(pWnMain, 20, 9);
    wn_printf(pWnMain, prompt);
    wn_printf(pWnMain, "%s to LPT1.", name);
    display_present();  // shown while the printer takes the listing
    iPrintFile(name);
    wn_locate(pWnMain, 20, 9);
    wn_printf(pWnMain, "%s", pzMsgClear);
}

// Bytes that never reached the printer, or a print command that failed, are told in
// the printer error window's place and look; the run then goes on to its end.
void vReportPrinterFault() {
    wcb* wn = wn_open(800, 19, 9, 60, 3, 0x74, 0x74);
    if (wn == nullptr) {
        console_puts(1, "Unable to open Printer Error window.\n");
        return;
    }
    wn_titla(wn, " PRINTER ERROR ", 0xF4);
    wn_sync(wn, 1);
    wn_locate(wn, 1, 0);
    wn_printf(wn, pzMsgPrnFailed);
    wn_printf(wn, "%s", printer_name());
    wn_locate(wn, 2, 0);
    wn_printf(wn, "     %s", printer_fault());
    wn_printf(wn, "\a");
    vDelay(10);
    wn_close(wn);
}

}  // namespace

void vPrintStage() {
    if (fPrintSource) vPrintOne(pzMsgPromptLPT1, achSource);
    if (achTarget[0] && fPrintTarget) vPrintOne(pzMsgPromptLPT2, achTarget);
    if (!printer_close()) vReportPrinterFault();
}
