/*
 * A leading '-' decides at once; a '/' argument with a further '/' is a file name just when stat
 * finds a directory before its last '/'.
 */
#include "pc/dos/switches.h"

#include <cstring>
#include <string>
#include <sys/stat.h>

bool switches_is_switch(const char* arg) {
    if (arg[0] == '-') return true;
    if (arg[0] != '/') return false;
    const char* last = std::strrchr(arg, '/');
    if (last == arg) return true;
    std::string dir(arg, size_t(last - arg));
    struct stat st {};
    return !(stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}
