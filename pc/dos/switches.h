// The DOS-style command line on a system whose paths begin with '/'.
#pragma once

// True when the argument is a switch ("/G", "-x", "/I20"). "/home/me/part.nc" is a
// file name instead: it holds a further '/' and its directory part exists.
bool switches_is_switch(const char* arg);
