/*
 * Reads the typed name's directory once, collecting the entries that begin with the part after the
 * last '/', then cuts them down to their common beginning and puts the directory part back in
 * front. A directory that cannot be opened, or no match, leaves the text as typed.
 */
#include "pc/dos/name_completion.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

NameCompletion name_complete(const std::string& typed) {
    NameCompletion result{typed, {}};
    size_t slash = typed.rfind('/');
    std::string dir = slash == std::string::npos ? "." : typed.substr(0, slash + 1);
    std::string head = slash == std::string::npos ? "" : dir;
    std::string rest = slash == std::string::npos ? typed : typed.substr(slash + 1);
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return result;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (name[0] == '.' && (rest.empty() || rest[0] != '.')) continue;
        if (name.compare(0, rest.size(), rest) == 0) result.matches.push_back(name);
    }
    closedir(d);
    if (result.matches.empty()) return result;
    std::sort(result.matches.begin(), result.matches.end());
    // The first match is cut down to what every other shares with it: "part1.nc" and "part2.nc"
    // leave "part".
    std::string common = result.matches.front();
    for (const std::string& m : result.matches) {
        size_t k = 0;
        while (k < common.size() && k < m.size() && common[k] == m[k]) ++k;
        common.resize(k);
    }
    result.text = head + common;
    struct stat st;
    if (result.matches.size() == 1 && stat(result.text.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) result.text += '/';
    return result;
}
