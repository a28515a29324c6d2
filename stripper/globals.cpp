#include "stripper/veltra.h"

char achSource[VELTRA_NAME_SIZE];
char achTarget[VELTRA_NAME_SIZE];
char achTemp[26];
wcb* pWnMain = nullptr;
int fGo = 0;
int fXmitTarget = 0;
int fPrintSource = 0;
int fPrintTarget = 0;
int blue = 1;
unsigned char fchMonitorType = 0;
int iWnWatrib = 0x17, iWnBatrib = 0x1F;
int iWnPromptWa = 0x74, iWnPromptBa = 0x74;

const char pzMsgClear[] = "                                                            ";
const char pzASCIIMask[] = "AAAAAAAAAAAAAAAAAAAAAAAA";
const char pzDummyFill[] =
    "\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0";
const char pzMsgWhatItIs[] = "     EIA-274D CNC/NC Script File Stripping Utility";
const char pzMsgNotice[] = "   Free software for the shop floor.  Use at your own risk.";
const char pzTitle[] = " VELTRA Version 1.03 ";
