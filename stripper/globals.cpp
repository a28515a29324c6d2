#include "stripper/veltra.h"

#include <strings.h>

wcb* main_window = nullptr;
int blue = 1;

void write_main_at(int row, int col, const char* text) {
    wn_locate(main_window, row, col);
    wn_printf(main_window, "%s", text);
}

bool is_com1(const char* name) { return strcasecmp(name, "COM1") == 0; }

bool writes_target_file(const Settings& settings) { return !is_com1(settings.target_name); }

const char msg_blank_line[] = "                                                            ";
const char field_mask[] = "AAAAAAAAAAAAAAAAAAAAAAAA";
const char field_fill[] =
    "\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0";
const char msg_what_it_is[] = "     EIA-274D CNC/NC Script File Stripping Utility";
const char msg_notice[] = "   Free software for the shop floor.  Use at your own risk.";
const char msg_title[] = " VELTRA Version 1.03 ";
