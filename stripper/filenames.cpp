// The source and target names: asked for in the entry fields, normalised, shown, and
// checked (the source must exist, the target must differ from it and is overwritten
// only with the user's consent).
#include <cstring>
#include <strings.h>

#include "pc/input/console.h"
#include "pc/dos/dosfile.h"
#include "screen/exit.h"
#include "screen/screen.h"
#include "stripper/veltra.h"

namespace {

void vWriteAt(int row, int col, const char* text) {
    wn_locate(pWnMain, row, col);
    wn_printf(pWnMain, "%s", text);
}

// The entry field holds 24 positions; the buffer may hold a longer name (from the
// command line, or derived from one). The field shows its first 24 characters; when
// they come back unchanged the whole name stands, so accepting a long default never
// cuts it into another file's name.
void vEnterName(int row, char* buffer) {
    char field[VELTRA_FIELD_LEN + 1] = {};
    std::strncpy(field, buffer, VELTRA_FIELD_LEN);
    wn_input(pWnMain, row, 45, "", pzASCIIMask, 176, blue * 16 + 7, field, "");
    bool long_name_kept = std::strlen(buffer) > VELTRA_FIELD_LEN && std::strncmp(field, buffer, VELTRA_FIELD_LEN) == 0;
    if (!long_name_kept) std::strcpy(buffer, field);
}

void vCutAtBlank(char* name) {
    if (char* blank = std::strchr(name, ' ')) *blank = '\0';
}

void vAppendDot(char* name) {
    if (std::strchr(name, '.') == nullptr && std::strlen(name) < VELTRA_NAME_MAX) std::strcat(name, ".");
}

void vShowName(int row, const char* name) {
    vWriteAt(row, 45, pzDummyFill);
    vWriteAt(row, 45, name);
}

// Opens the warning window over the prompt box; null when it can't be opened.
wcb* pWnOpenWarning() {
    wcb* wn = wn_open(800, 19, 9, 60, 3, 0x74, 0x74);
    if (wn == nullptr) return nullptr;
    wn_titla(wn, " WARNING ", 0xF4);
    wn_sync(wn, 1);
    return wn;
}

// A warning window that can't be opened leaves no way to ask: end the run.
[[noreturn]] void vCannotAsk() {
    exit_with_message(1, 2, "\nUnable to open Warning Window.  Program aborted.\n");
}

}  // namespace

bool fSameName(const char* a, const char* b) {
    return strcasecmp(a, b) == 0 || dosfile_same_file(a, b);
}

void vGetNewExt(char* name, const char* ext) {
    size_t i = 0;
    while (name[i] != '.' && name[i] != ' ' && name[i] != '\0') ++i;
    name[i] = '.';
    name[i + 1] = '\0';
    // The buffer has room for the longest name and a new extension.
    std::strncat(name, ext, VELTRA_NAME_SIZE - 1 - (i + 1));
}

void vGetSource() {
    vWriteAt(20, 9, "   Please type a new CNC script file name for processing.   ");
    do {
        vEnterName(7, achSource);
    } while (achSource[0] == ' ');
    vWriteAt(20, 9, pzMsgClear);
}

void vDisplaySource() {
    vCutAtBlank(achSource);
    vAppendDot(achSource);
    vShowName(7, achSource);
}

void vCheckSource() {
    while (!dosfile_exists(achSource)) {
        char reply = chGAS(achSource, 0);
        if (reply == 'A') exit_program(1);
        if (reply == 'N') {
            vGetSource();
            vDisplaySource();
        }
        if (reply == 0) vCannotAsk();
    }
}

void vGetTarget() {
    vWriteAt(19, 9, "Please type the name of the transmittable (274 format) file.");
    vWriteAt(20, 9, "     Strike the \"Enter\" or \"<CR>\" key to accept default.   ");
    vWriteAt(21, 9, "     Use \"COM1\" to directly transmit the formatted file     ");
    do {
        vEnterName(8, achTarget);
    } while (achTarget[0] == ' ');
    for (int row = 19; row <= 21; ++row) vWriteAt(row, 9, pzMsgClear);
}

void vCheckTarget() {
    vCutAtBlank(achTarget);
    if (!fIsCom1(achTarget)) vAppendDot(achTarget);
    vShowName(8, achTarget);
    if (!fSameName(achTarget, achSource)) return;
    vNoDupsAllowed(fGo ? 0 : 1);
    vGetNewExt(achTarget, "000");
    // A second renaming gives ~~~; renaming again would give the same name, so once is
    // all that can help (and a loop could never end on names of one file).
    if (fSameName(achTarget, achSource)) vGetNewExt(achTarget, "~~~");
    vShowName(8, achTarget);
}

void vIfTargetExists() {
    while (dosfile_exists(achTarget)) {
        char reply = chGAS(achTarget, 1);
        if (reply == 'A') exit_program(1);
        if (reply == 'N') {
            vGetTarget();
            vCheckTarget();
        }
        if (reply == 'O') return;
        if (reply == 0) vCannotAsk();
    }
}

char chGAS(const char* pxFile, int iMode) {
    static const char* const apzPrompt[2] = {
        "         (N)ew Source filename or (A)bort program:  (N) ",
        "          (O)verwrite, (N)ew filename, or (A)bort:  (O) ",
    };
    wcb* wn = pWnOpenWarning();
    if (wn == nullptr) return 0;
    wn_locate(wn, 0, 0);
    if (iMode == 0)
        wn_printf(wn, "              Source file %s does not exist.", pxFile);
    else
        wn_printf(wn, "              Target file %s already exists.", pxFile);
    wn_locate(wn, 1, 0);
    wn_printf(wn, "%s", apzPrompt[iMode]);
    wn_locate(wn, 1, 53);
    for (;;) {
        wn_printf(wn, "\a");
        char key = char(v_getch() & 0xFF);
        if (key == 'A' || key == 'a' || key == 27) {
            wn_close(wn);
            return 'A';
        }
        if (key == 'N' || key == 'n' || (key == '\r' && iMode == 0)) {
            wn_close(wn);
            return 'N';
        }
        if (iMode == 1 && (key == 'O' || key == 'o' || key == '\r')) {
            wn_close(wn);
            return 'O';
        }
        wn_locate(wn, 1, 0);
        wn_printf(wn, "%s", "               Illegal reply.  Please try again.        ");
        wn_locate(wn, 2, 0);
        wn_printf(wn, "%s", apzPrompt[iMode]);
        wn_locate(wn, 2, 53);
    }
}

void vNoDupsAllowed(int iInteractive) {
    wcb* wn = pWnOpenWarning();
    if (wn == nullptr) return;
    wn_locate(wn, 1, 5);
    wn_printf(wn, "%s", "The Source and Target file names MUST be different!");
    wn_printf(wn, "\a");
    if (iInteractive) vDelay(3);
    wn_locate(wn, 2, 18);
    wn_printf(wn, "%s", "Renaming the Target file.");
    if (iInteractive) {
        console_puts(1, "\a");
        vDelay(3);
    } else {
        vDelay(2);
    }
    wn_close(wn);
}
