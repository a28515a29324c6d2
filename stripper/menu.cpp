// The menu screen: drawn in every run, it completes and checks the file names and shows
// the settings; its key loop lets the user change them until G or Enter.
#include <cstring>
#include <strings.h>

#include "screen/exit.h"
#include "screen/screen.h"
#include "stripper/veltra.h"

namespace {
const char pzMsgMenuS1[] = "  Source (CNC script) file name:  ";
const char pzMsgMenuS2[] = "<S>ource (CNC script) file name:  ";
const char pzMsgMenuT1[] = "  Target (274 format) file name:  ";
const char pzMsgMenuT2[] = "<T>arget (274 format) file name:  ";
const char pzMsgMenuC[] = "<C>opy target file to COM1  . . . ";
const char pzMsgMenuPS[] = "<P>rint <S>ource file to LPT1 . . ";
const char pzMsgMenuPT[] = "<P>rint <T>arget file to LPT1 . . ";
const char pzMsgMenuE[] = "<E>xit or <ESC>ape to abort program";
const char pzMsgMenuH[] = "<H>elp or <?> (aborts program)";
const char pzMsgMenuG[] = "<G>o process source file (Default option)";
const char pzBoxTop[] =
    "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB";
const char pzBoxSide[] = "\xBA                                                            \xBA";
const char pzBoxBot[] =
    "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC";
const char pzMsgPromptG[] = "   Please type the first letter of the desired action:  G   ";
const char pzMsgPromptC[] = "        Toggles either ON or OFF.   ON if target = COM1     ";
const char pzMsgPromptP1[] = "An \"S\" will toggle the source; a \"T\" will toggle the target.";
const char pzMsgPromptP2[] = "           Please type an \"S\" to toggle the source.       ";

void vWriteAt(int row, int col, const char* text) {
    wn_locate(pWnMain, row, col);
    wn_printf(pWnMain, "%s", text);
}

void vValueText(int flag) { std::strcpy(achTemp, flag ? "YES" : "NO\xB0"); }

char fold(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

}  // namespace

bool fIsCom1(const char* name) { return strcasecmp(name, "COM1") == 0; }

void vDrawYesNo(int row, int flag) {
    vValueText(flag);
    vWriteAt(row, 45, achTemp);
}

void vMenuScreen() {
    vWriteAt(5, 19, "MENU ACTION ITEM");
    vWriteAt(5, 51, "DEFAULT VALUE");
    vWriteAt(18, 8, pzBoxTop);
    for (int row = 19; row <= 21; ++row) vWriteAt(row, 8, pzBoxSide);
    vWriteAt(22, 8, pzBoxBot);

    vWriteAt(7, 11, pzMsgMenuS1);
    if (achSource[0] == '\0') vGetSource();
    vDisplaySource();
    vCheckSource();

    vWriteAt(8, 11, pzMsgMenuT1);
    if (achTarget[0] == '\0') {
        std::strcpy(achTarget, achSource);
        vGetNewExt(achTarget, "274");
        if (!fGo) vGetTarget();
    }
    vCheckTarget();
    if (!fGo) vIfTargetExists();

    vWriteAt(7, 11, pzMsgMenuS2);
    vWriteAt(8, 11, pzMsgMenuT2);
    if (fIsCom1(achTarget)) fXmitTarget = 1;
    vValueText(fXmitTarget);
    wn_locate(pWnMain, 9, 11);
    wn_printf(pWnMain, "%s%s", pzMsgMenuC, achTemp);
    vValueText(fPrintSource);
    wn_locate(pWnMain, 10, 11);
    wn_printf(pWnMain, "%s%s", pzMsgMenuPS, achTemp);
    vValueText(fPrintTarget && !fIsCom1(achTarget));
    wn_locate(pWnMain, 11, 11);
    wn_printf(pWnMain, "%s%s", pzMsgMenuPT, achTemp);
    vWriteAt(13, 11, pzMsgMenuE);
    vWriteAt(14, 11, pzMsgMenuH);
    vWriteAt(16, 11, pzMsgMenuG);

    char ch1 = fGo ? 'G' : '\0';
    while (ch1 != 'G' && ch1 != '\r') {
        vWriteAt(20, 9, pzMsgPromptG);
        wn_locate(pWnMain, 20, 65);
        unsigned key = v_getch();
        ch1 = char(key & 0xFF);
        vWriteAt(20, 9, pzMsgClear);
        if (ch1 == '\0' || (unsigned char)ch1 == 255) ch1 = '\0';
        ch1 = fold(ch1);
        if (ch1 == 'G' || ch1 == '\r') break;
        if (ch1 == 'S') {
            vGetSource();
            vDisplaySource();
            vCheckSource();
            std::strcpy(achTarget, achSource);
            vGetNewExt(achTarget, "274");
            ch1 = 'T';
        }
        if (ch1 == 'T') {
            vGetTarget();
            vCheckTarget();
            vIfTargetExists();
            if (fIsCom1(achTarget)) ch1 = 'C';
        }
        if (ch1 == 'C') {
            if (fIsCom1(achTarget)) {
                fXmitTarget = 1;
                vWriteAt(9, 45, "YES");
            } else {
                fXmitTarget = !fXmitTarget;
                vDrawYesNo(9, fXmitTarget);
                vWriteAt(20, 9, pzMsgPromptC);
                vDelay(3);
            }
        }
        if (ch1 == 'P' || fIsCom1(achTarget)) {
            char ch2 = '\0';
            if (ch1 == 'P') {
                vWriteAt(20, 9, fIsCom1(achTarget) ? pzMsgPromptP2 : pzMsgPromptP1);
                ch2 = char(v_getch() & 0xFF);
            }
            if (ch2 == 'S' || ch2 == 's') {
                fPrintSource = !fPrintSource;
                vDrawYesNo(10, fPrintSource);
            }
            if (ch2 == 'T' || ch2 == 't' || fIsCom1(achTarget)) {
                fPrintTarget = fIsCom1(achTarget) ? 0 : !fPrintTarget;
                vDrawYesNo(11, fPrintTarget);
            }
        }
        if (ch1 == 'E' || ch1 == 27) exit_program(0);
        if (ch1 == 'H' || ch1 == '?') vExitToHelp(0, false);
    }
}
