// The print stage after the report: prints the source and/or the target when asked.
#pragma once

void print_stage();
