/*
 * Gives the old file a second name by a hard link, leaving path itself for the caller to replace.
 * Existing is settled by a look into the directory: numbered when a numbered backup is there, else
 * simple. Numbers follow the highest one found, so gaps are not filled: with .~1~ and .~3~ present
 * the next is .~4~.
 */
#include "pc/dos/version_control.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <unistd.h>

namespace {

struct Split {
    std::string dir, base;
};
Split split(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    // For "/x" the part before the slash is empty, so the root is named outright.
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// The highest N of the names BASE.~N~ in the directory, 0 when there is none.
unsigned long highest_number(const std::string& path) {
    Split parts = split(path);
    std::string prefix = parts.base + ".~";
    unsigned long highest = 0;
    DIR* dir = opendir(parts.dir.c_str());
    if (!dir) return 0;
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) continue;
        const char* digits = name + prefix.size();
        // strtoul would take blanks, a sign or leading zeros; a first digit of 1 to 9 keeps such
        // names out of the count.
        if (*digits < '1' || *digits > '9') continue;
        char* end = nullptr;
        unsigned long n = std::strtoul(digits, &end, 10);
        if (std::strcmp(end, "~") == 0 && n > highest) highest = n;
    }
    closedir(dir);
    return highest;
}

VersionControl settled(const std::string& path, VersionControl control) {
    if (control != VersionControl::Existing) return control;
    return highest_number(path) > 0 ? VersionControl::Numbered : VersionControl::Simple;
}

}  // namespace

bool version_control_parse(const char* word, VersionControl& control) {
    static const struct {
        const char* word;
        VersionControl control;
    } WORDS[] = {{"none", VersionControl::None},         {"off", VersionControl::None},
                 {"numbered", VersionControl::Numbered}, {"t", VersionControl::Numbered},
                 {"existing", VersionControl::Existing}, {"nil", VersionControl::Existing},
                 {"simple", VersionControl::Simple},     {"never", VersionControl::Simple}};
    for (const auto& w : WORDS)
        if (std::strcmp(word, w.word) == 0) {
            control = w.control;
            return true;
        }
    return false;
}

std::string version_control_name(const std::string& path, VersionControl control) {
    switch (settled(path, control)) {
    case VersionControl::Numbered:
        return path + ".~" + std::to_string(highest_number(path) + 1) + "~";
    case VersionControl::Simple:
        return path + "~";
    default:
        return "";
    }
}

Result<void> version_control_keep(const std::string& path, VersionControl control) {
    // Nothing at path means nothing to keep, which counts as success.
    if (control == VersionControl::None || access(path.c_str(), F_OK) != 0) return {};
    // A numbered name taken meanwhile by another run: the next number.
    for (int tries = 0; tries < 100; ++tries) {
        std::string kept = version_control_name(path, control);
        // link() never overwrites, so the previous simple backup has to go first; none being there
        // is fine.
        if (settled(path, control) == VersionControl::Simple && unlink(kept.c_str()) != 0 && errno != ENOENT)
            return Errno::last();
        if (link(path.c_str(), kept.c_str()) == 0) return {};
        // Only a taken name leads to another round, where the name is worked out afresh from the
        // directory.
        if (errno != EEXIST) return Errno::last();
    }
    return Errno(EEXIST);
}
