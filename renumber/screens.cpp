// KORDIX's fixed screens: the title lines and the usage text, placed by moving the
// cursor and then writing, as on the plain console.
#include "pc/term/console.h"
#include "renumber/kordix.h"
#include "screen/screen.h"

namespace kordix {

void show_header() {
    pos_cursor(2, 33);
    console_puts(2, "KORDIX");
    pos_cursor(3, 31);
    console_puts(2, "Version 1.03");
    pos_cursor(4, 13);
    console_puts(2, MAKER_NOTICE);
    pos_cursor(6, 16);
    console_puts(2, "RS-274D CNC/NC Script File Renumbering Utility");
}

void show_help() {
    pos_cursor(9, 2);
    console_puts(1, "USAGE: KORDIX [source.ext] [backup.ext] [/Ival] ");
    console_puts(1, "[/M(+/-)] [/Sval] [/R] [?]");
    pos_cursor(10, 2);
    console_puts(1, "Command Line Options:\n");
    console_puts(1, "\t   source.ext:\tName of (original) file to be renumbered\n");
    console_puts(1, "\t   backup.ext:\tNew name for the (unrenumbered) original file\n");
    console_puts(1, "\t        /Ival:\tSet Increment value\n");
    console_printf(1, "\t              \t  val = an integer value between 1 and %d\n", INCREMENT_MAX);
    console_puts(1, "\t              \t  Default: val = 10\n");
    console_puts(1, "\t   /M+ or /M-:\tSet Maintain Blocking ON(+)(default) ");
    console_puts(1, "or OFF(-)\n");
    console_puts(1, "\t        /Sval:\tSet Starting Block value\n");
    console_printf(1, "\t              \t  val = an integer value between 0 and %d\n", START_MAX);
    console_puts(1, "\t              \t  Default: val = 10\n");
    console_puts(1, "\t           /R:\tRenumber file immediately (for batch files)\n");
    console_puts(1, "\t              \t  source.ext MUST be specified\n");
    console_puts(1, "\t              \t  default backup name will be \"source.org\"\n");
    console_puts(1, "\t      /? or ?:\tDisplay this HELP screen");
}

}  // namespace kordix
