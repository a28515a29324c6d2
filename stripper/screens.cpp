// VELTRA's fixed screens: the banner and the help text on the plain console (plain
// text lines where standard output is not the screen), and the warning for an
// illegal command-line switch.
#include "pc/term/console.h"
#include "screen/help_text.h"
#include "screen/screen.h"
#include "stripper/message_window.h"
#include "stripper/veltra.h"

namespace veltra {

void show_banner(Runtime& rt) {
    const BannerLine lines[] = {{2, 28, msg_title}, {4, 13, msg_what_it_is}, {5, 13, msg_notice}};
    show_banner_lines(rt, 1, lines, help_as_text(rt));
}

void show_help(Runtime& rt) {
    static const char* const lines[] = {
        "Command Line Options:\n",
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
        // As text only: the screen has no row left for them.
        "\t--receive FILE:\tReceive a program from the serial line into FILE",
        "\t--receive DIR/:\tReceive programs into DIR, one file each",
        "\t     --serve:\tReceive program after program until a signal",
        "\t--machine NAME:\tUse the machine profile NAME (--machines lists them)",
        "\t --whole-file:\tA source without any % is all body",
        "\t--compare A B:\tCompare two programs as the control reads them",
        "\t  --no-screen:\tNo screen, no holds: every message a line (scripts)",
        "\t            -:\tSource from standard input, target to standard output",
        "\t           --:\tEvery argument after it is a file name",
        "\t   -h, --help:\tThis help; -V, --version: the version",
    };
    constexpr size_t TEXT_ONLY = 10;
    show_usage(rt, msg_usage, lines, TEXT_ONLY, "More options (--receive, --no-screen, -): veltra --help | less");
}

bool warn_illegal_switch(Runtime& rt, char letter) {
    MessageWindow wn(rt, " WARNING ", true, 10, 59);
    if (!wn.opened()) return false;
    // A NUL letter ends the text there, as the formatted output always did.
    wn.text(1, 0, "      \"");
    if (letter != '\0') {
        const char shown[2] = {letter, '\0'};
        wn.value(shown);
        wn.text("\" is an illegal command line switch parameter.");
    }
    rt.console.puts(1, "\a");
    wn.tell();
    delay_seconds(rt, 5);
    return true;
}

}  // namespace veltra
