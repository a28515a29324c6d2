// The run: open the streams, strip the program, report the outcome in the main window
// or a prompt window, and end the program with the status of the '%' count.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pc/term/display.h"
#include "pc/dos/dosfile.h"
#include "pc/devices/serial.h"
#include "screen/exit.h"
#include "screen/screen.h"
#include "stripper/print_stage.h"
#include "stripper/strip.h"
#include "stripper/veltra.h"

namespace {
const char pzMsgPromptUno[] = "           ...This should only take a moment...";
const char pzMsgPromptEO[] = "              VELTRA unable to open file ";
const char pzMsgPromptEW[] = "             VELTRA unable to write file ";
const char pzMsgPromptER[] = "              VELTRA unable to read file ";
const char pzMsgPromptRO[] = "    Target file may be READ ONLY.  Please check attributes  ";
const char pzMsgPromptSame[] = "      Target file is the source file under another name.";
const char pzMsgPromptUEOF[] = "   Unexpected End of File.  Expecting \"";
const char pzMsgBlockEnd[] = "}\" block delimiter";
const char pzMsgFileEnd[] = "%%\" file delimiter";
const char pzMsgPromptOut6[] = "             Program may not transmit properly.";
const char pzMsgPromptOut1[] = "Source file sucessfully stripped of comments and whitespaces";
const char pzMsgPromptOut2[] = "           Please check target file for syntax errors.";
const char pzMsgPromptOut7[] = "   More than two (2) \"%%\" characters found in source file.";
const char pzMsgPromptOut8[] = "                Target file may be incomplete.";
const char pzMsgNoPrompt[] = "\nUnable to open Prompt Window.  Program aborted.\n";

DosReader pzSourceFile;
DosWriter pzTargetFile;
unsigned cPercent = 0;

void vWriteMain(int row, const char* text) {
    wn_locate(pWnMain, row, 9);
    wn_printf(pWnMain, "%s", text);
}

wcb* pWnOpenPrompt(const char* title) {
    wcb* wn = wn_open(800, 19, 9, 60, 3, iWnPromptWa, iWnPromptBa);
    if (wn == nullptr) {
        pzSourceFile.close();
        pzTargetFile.close();
        exit_with_message(1, 1, pzMsgNoPrompt);
    }
    wn_titla(wn, title, 0xF4);
    wn_sync(wn, 1);
    return wn;
}

// The two lines of a fatal window. The texts are the
// program's own: the fixed ones go through the formatter (so "%%" shows as '%'),
// names and reasons are passed as values only.
struct FatalText {
    const char* fixed1;
    const char* fixed1b;
    const char* value1;
    const char* fixed2;
    const char* value2;
};

[[noreturn]] void vFatal(const FatalText& text) {
    wcb* wn = pWnOpenPrompt(" FATAL ERROR ");
    wn_locate(wn, 1, 0);
    wn_printf(wn, text.fixed1);
    if (text.fixed1b) wn_printf(wn, text.fixed1b);
    if (text.value1) wn_printf(wn, "%s", text.value1);
    if (text.fixed2 || text.value2) {
        wn_locate(wn, 2, 0);
        if (text.fixed2) wn_printf(wn, text.fixed2);
        if (text.value2) wn_printf(wn, "%s", text.value2);
    }
    wn_printf(wn, "\a");
    vDelay(10);
    pzSourceFile.close();
    pzTargetFile.close();
    serial_close();
    exit_program(1);
}

// Why a write failed, on the window's second line.
const char* pzReason(int error) {
    static char reason[80];
    std::snprintf(reason, sizeof reason, "%.55s", std::strerror(error));
    return reason;
}

[[noreturn]] void vWriteFailed(const char* name, int error) {
    vFatal({pzMsgPromptEW, nullptr, name, "     ", pzReason(error)});
}

}  // namespace

void vRunFilter() {
    if (!pzSourceFile.open(achSource)) vFatal({pzMsgPromptEO, nullptr, achSource, nullptr, nullptr});
    if (fIsCom1(achTarget)) {
        achTarget[0] = '\0';
    } else if (fSameName(achTarget, achSource)) {
        // Renaming could not part them (links under every new name): opening the
        // target would empty the source.
        vFatal({pzMsgPromptEO, nullptr, achTarget, pzMsgPromptSame, nullptr});
    } else if (!pzTargetFile.open(achTarget)) {
        vFatal({pzMsgPromptEO, nullptr, achTarget, pzMsgPromptRO, nullptr});
    }
    vWriteMain(20, pzMsgPromptUno);
    display_present();

    StripResult result = strip_program(pzSourceFile, achTarget[0] ? &pzTargetFile : nullptr, fXmitTarget != 0);
    cPercent = result.cPercent;
    switch (result.end) {
    case StripEnd::Counted:
        break;
    case StripEnd::EofInBlock:
        vFatal({pzMsgPromptUEOF, pzMsgBlockEnd, nullptr, pzMsgPromptOut6, nullptr});
    case StripEnd::EofBeforeClose:
        vFatal({pzMsgPromptUEOF, pzMsgFileEnd, nullptr, pzMsgPromptOut6, nullptr});
    case StripEnd::TargetFailed:
        vWriteFailed(achTarget, pzTargetFile.error());
    case StripEnd::AuxFailed:
        if (!serial_is_open()) vFatal({pzMsgPromptEO, nullptr, serial_path(), "     ", pzReason(serial_error())});
        vWriteFailed(serial_path(), serial_error());
    }
    if (pzSourceFile.failed()) vFatal({pzMsgPromptER, nullptr, achSource, "     ", pzReason(pzSourceFile.error())});
    pzSourceFile.close();
    if (achTarget[0] && !pzTargetFile.close()) vWriteFailed(achTarget, pzTargetFile.error());
    serial_close();

    if (cPercent == 2) {
        vWriteMain(20, pzMsgClear);
        vWriteMain(20, pzMsgPromptOut1);
        vWriteMain(21, pzMsgPromptOut2);
        if (!fGo) vDelay(5);
        vDelay(2);
        vWriteMain(20, pzMsgClear);
        vWriteMain(21, pzMsgClear);
    } else {
        wcb* wn = pWnOpenPrompt(" WARNING ");
        wn_locate(wn, 1, 0);
        wn_printf(wn, pzMsgPromptOut7);
        wn_locate(wn, 2, 0);
        wn_printf(wn, pzMsgPromptOut8);
        wn_printf(wn, "\a");
        vDelay(10);
        wn_close(wn);
    }
    vPrintStage();
    exit_program(cPercent == 2 ? 0 : 1);
}
