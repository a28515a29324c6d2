// KORDIX's fixed screens: the title lines and the usage text, placed by moving the
// cursor and then writing, as on the plain console; plain text lines where standard
// output is not the screen.
#include <string>

#include "pc/term/console.h"
#include "renumber/kordix.h"
#include "screen/help_text.h"
#include "screen/screen.h"

namespace kordix {

namespace {
const char MSG_WHAT_IT_IS[] = "RS-274D CNC/NC Script File Renumbering Utility";
}  // namespace

// With for_help false the banner is drawn at its places on stream 2 even when standard output is a
// pipe. Only a help banner turns into plain lines on standard output, so that it stays together
// with the usage text that follows it.
void show_header(Runtime& rt, bool for_help) {
    const BannerLine lines[] = {
        {2, 33, "KORDIX"}, {3, 31, "Version 1.03"}, {4, 13, MAKER_NOTICE}, {6, 16, MSG_WHAT_IT_IS}};
    show_banner_lines(rt, 2, lines, for_help && help_as_text(rt));
}

void show_help(Runtime& rt) {
    // A named string, because lines keeps only its c_str() pointer, which must stay valid until
    // show_usage returns. The upper limit follows INCREMENT_MAX (50 gives "between 1 and 50"), but
    // the lower one is written out here.
    const std::string increment_range = "\t              \t  val = an integer value between 1 and " +
                                        std::to_string(INCREMENT_MAX) + "\n";
    const std::string start_range = "\t              \t  val = an integer value between 0 and " +
                                    std::to_string(START_MAX) + "\n";
    // Order matters: show_usage drops lines from the end, so an option the screen must show goes
    // before the text-only ones. The 14 screen lines fill rows 10 to 23, and the last of them has
    // no line end, which leaves the cursor on row 23.
    const char* const lines[] = {
        "Command Line Options:\n",
        "\t   source.ext:\tName of (original) file to be renumbered\n",
        "\t   backup.ext:\tNew name for the (unrenumbered) original file\n",
        "\t        /Ival:\tSet Increment value\n",
        increment_range.c_str(),
        "\t              \t  Default: val = 10\n",
        "\t   /M+ or /M-:\tSet Maintain Blocking ON(+)(default) or OFF(-)\n",
        "\t        /Sval:\tSet Starting Block value\n",
        start_range.c_str(),
        "\t              \t  Default: val = 10\n",
        "\t           /R:\tRenumber file immediately (for batch files)\n",
        "\t              \t  source.ext MUST be specified\n",
        "\t              \t  default backup name will be \"source.org\"\n",
        "\t      /? or ?:\tDisplay this HELP screen",
        // As text only: the screen has no row left for them.
        "\t    --targets:\tGOTO n, M99/M97/M96 P n follow their blocks",
        "\t              \t  =lathe: G70-G73 P and Q too; status 13 if one can't",
        "\t      --check:\tReport faults (status 13) and notes; change nothing",
        "\t              \t  several programs may be named",
        "\t --whole-file:\tA file without any % is all body",
        "\t--per-program:\tEach program (O word) numbered from the start value",
        "\t  --no-screen:\tNo screen, no holds: every message a line (scripts)",
        "\t           --:\tEvery argument after it is a file name",
        "\t   -h, --help:\tThis help; -V, --version: the version",
    };
    // Must equal the number of entries below the "As text only" remark: 23 lines less 9 leaves 14
    // for the screen.
    constexpr size_t TEXT_ONLY = 9;
    // The last argument is written only on the screen; piped as it suggests, the help prints all
    // 23 lines.
    show_usage(rt, "USAGE: KORDIX [source.ext] [backup.ext] [/Ival] [/M(+/-)] [/Sval] [/R] [?]", lines, TEXT_ONLY,
               "More options (--targets, --check, --no-screen): kordix --help | less");
}

}  // namespace kordix
