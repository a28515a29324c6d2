// VELTRA's fixed screens: the banner and the help text on the plain console, and the
// warning for an illegal command-line switch.
#include "pc/input/console.h"
#include "screen/screen.h"
#include "stripper/veltra.h"

void vHeader() {
    vPosCursor(2, 28);
    console_printf(1, "%s", pzTitle);
    vPosCursor(4, 13);
    console_printf(1, "%s", pzMsgWhatItIs);
    vPosCursor(5, 13);
    console_printf(1, "%s", pzMsgNotice);
}

void vHelpScreen() {
    static const char* const apzOptions[] = {
        "\t   source.ext:\tName of the file to be processed.\n",
        "\t   target.ext:\tName of the stripped, RS-274 format file.\n",
        "\t              \tIf \"COM1\" is used for the target filename,\n",
        "\t              \tthe stripped file will be immediately\n",
        "\t              \ttransmitted via COM1.  No \"target\" file\n",
        "\t              \twill be saved.\n",
        "\t           /X:\tTransmit target file immediately via COM1.\n",
        "\t /PS &/or /PT:\tPrint source (S) and/or target (T) file\n",
        "\t           /G:\tProcess file immediately (for batch files!)\n",
        "\t              \tsource.ext MUST be specified\n",
        "\t              \tDefault target name will be \"xxxxxx.274\"\n",
        "\t              \twhere \"xxxxxx\" is the source path\\basename.\n",
        "\t      /? or ?:\tDisplay this HELP screen",
    };
    vPosCursor(9, 2);
    console_puts(1, "USAGE: VELTRA [source.ext] [target.ext] [/P(S/T)] ");
    console_puts(1, "[/X] [/G] [?]");
    vPosCursor(10, 2);
    console_puts(1, "Command Line Options:\n");
    for (const char* option : apzOptions) console_puts(1, option);
}

int vCLError(char ch1) {
    int iWnCLErrBa = 0x74;
    int iWnCLErrWa = 0x74;
    wcb* pWnCLError = wn_open(800, 19, 10, 59, 3, iWnCLErrWa, iWnCLErrBa);
    if (pWnCLError == nullptr) return 0;
    wn_titla(pWnCLError, " WARNING ", 0xF4);
    wn_sync(pWnCLError, 1);
    // A NUL letter ends the text there, as the formatted output always did.
    if (ch1 == '\0')
        wn_printf(pWnCLError, "\n      \"");
    else
        wn_printf(pWnCLError, "\n      \"%c\" is an illegal command line switch parameter.", ch1);
    console_puts(1, "\a");
    vDelay(5);
    wn_close(pWnCLError);
    return 1;
}
