// KORDIX's fixed screens: the title lines and the usage text, placed by moving the
// cursor and then writing, as on the plain console; plain text lines where standard
// output is not the screen.
#include <string>

#include "pc/term/console.h"
#include "renumber/kordix.h"
#include "screen/no_screen.h"
#include "screen/screen.h"

namespace kordix {

namespace {
const char MSG_WHAT_IT_IS[] = "RS-274D CNC/NC Script File Renumbering Utility";
}  // namespace

void show_header() {
    if (help_as_text()) {
        for (const char* line : {"KORDIX", "Version 1.03", MAKER_NOTICE, MSG_WHAT_IT_IS}) help_text_line(line);
        return;
    }
    pos_cursor(2, 33);
    console_puts(2, "KORDIX");
    pos_cursor(3, 31);
    console_puts(2, "Version 1.03");
    pos_cursor(4, 13);
    console_puts(2, MAKER_NOTICE);
    pos_cursor(6, 16);
    console_puts(2, MSG_WHAT_IT_IS);
}

void show_help() {
    const std::string increment_range = "\t              \t  val = an integer value between 1 and " +
                                        std::to_string(INCREMENT_MAX) + "\n";
    const std::string start_range = "\t              \t  val = an integer value between 0 and " +
                                    std::to_string(START_MAX) + "\n";
    const char usage[] = "USAGE: KORDIX [source.ext] [backup.ext] [/Ival] [/M(+/-)] [/Sval] [/R] [?]";
    const char options_heading[] = "Command Line Options:\n";
    const char* const options[] = {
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
    };
    if (help_as_text()) {
        help_text_line(usage);
        help_text_line(options_heading);
        for (const char* option : options) help_text_line(option);
        return;
    }
    pos_cursor(9, 2);
    console_puts(1, usage);
    pos_cursor(10, 2);
    console_puts(1, options_heading);
    for (const char* option : options) console_puts(1, option);
}

}  // namespace kordix
