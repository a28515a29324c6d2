#include "stripper/veltra.h"

char source_name[VELTRA_NAME_SIZE];
char target_name[VELTRA_NAME_SIZE];
char value_text[26];
wcb* main_window = nullptr;
int go_at_once = 0;
int transmit = 0;
int print_source = 0;
int print_target = 0;
int blue = 1;
unsigned char monitor_type = 0;
int main_text_attr = 0x17, main_border_attr = 0x1F;
int prompt_text_attr = 0x74, prompt_border_attr = 0x74;

const char msg_blank_line[] = "                                                            ";
const char field_mask[] = "AAAAAAAAAAAAAAAAAAAAAAAA";
const char field_fill[] =
    "\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0";
const char msg_what_it_is[] = "     EIA-274D CNC/NC Script File Stripping Utility";
const char msg_notice[] = "   Free software for the shop floor.  Use at your own risk.";
const char msg_title[] = " VELTRA Version 1.03 ";
