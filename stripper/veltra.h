// VELTRA's shared state and routines. Plain globals, as the program has always kept
// them: the settings of the run are filled by the command line and the menu and read
// by the filter and the print stage.
#pragma once
#include <cstddef>

#include "window/window.h"

// A name buffer holds any path the system accepts, plus room for a new extension.
constexpr size_t VELTRA_NAME_MAX = 4095;  // characters of a name, as PATH_MAX allows
constexpr size_t VELTRA_NAME_SIZE = VELTRA_NAME_MAX + 8;

extern char achSource[VELTRA_NAME_SIZE];
extern char achTarget[VELTRA_NAME_SIZE];
extern char achTemp[26];
extern wcb* pWnMain;
extern int fGo;
extern int fXmitTarget;
extern int fPrintSource;
extern int fPrintTarget;
extern int blue;
extern unsigned char fchMonitorType;
extern int iWnWatrib, iWnBatrib;
extern int iWnPromptWa, iWnPromptBa;

extern const char pzMsgClear[];
constexpr size_t VELTRA_FIELD_LEN = 24;  // positions of a file-name entry field
extern const char pzASCIIMask[];
extern const char pzDummyFill[];
extern const char pzMsgWhatItIs[];
extern const char pzMsgNotice[];
extern const char pzTitle[];

// Start-up, command line, menu, filter: never returns.
[[noreturn]] int veltra_main(int argc, char** argv);

// The command line into the settings. Returns how parsing ended.
enum class ArgsEnd { Done, Help, TooManyNames, NameTooLong, WarningFailed };
ArgsEnd vParseArgs(int argc, char** argv);

// The exit action once the window library runs: closes the open windows, newest
// first, and gives the screen back (wn_exit). The program ends through screen/exit.h.
void vCloseWindows();
// The way out to the banner and the help text on the cleared plain console; with
// too_many, the refusal of a third file name between them.
[[noreturn]] void vExitToHelp(int status, bool too_many);

// Menu screen (drawn in every run) and its key loop.
void vMenuScreen();
void vDrawYesNo(int row, int flag);
bool fIsCom1(const char* name);

// File names.
void vGetSource();
void vDisplaySource();
void vCheckSource();
void vGetTarget();
void vCheckTarget();
void vIfTargetExists();
char chGAS(const char* pxFile, int iMode);
void vGetNewExt(char* name, const char* ext);
void vNoDupsAllowed(int iInteractive);
bool fSameName(const char* a, const char* b);

// Fixed screens.
void vHeader();
void vHelpScreen();
int vCLError(char ch1);

// The filter and its report; ends the program.
[[noreturn]] void vRunFilter();
