/*
 * Edits DOS-style file names in place and decides whether two names mean one file. Edits that add
 * a dot or an extension find its place through ext_dot and check the length before writing, so a
 * refused one leaves the buffer as it was. Lookups on disk go through file_name_path, which may
 * drop a trailing dot.
 */
#include "pc/dos/file_name.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <strings.h>
#include <sys/stat.h>


namespace {

constexpr size_t NONE = std::string_view::npos;

size_t last_component(std::string_view name) {
    size_t slash = name.rfind('/');
    return slash == NONE ? 0 : slash + 1;
}

// A last component made of dots only ("." or "..") names a directory as it is.
bool only_dots(std::string_view name) {
    size_t base = last_component(name);
    return base < name.size() && name.find_first_not_of('.', base) == NONE;
}

// Where the extension's '.' stands in name, or NONE.
size_t ext_dot(std::string_view name) {
    // The component's leading dots are skipped first, so .profile has no extension, while PART.
    // has an empty one, its dot at index 4.
    size_t first = name.find_first_not_of('.', last_component(name));
    if (first == NONE) return NONE;
    size_t dot = name.rfind('.');
    return dot != NONE && dot > first ? dot : NONE;
}

}  // namespace

bool file_name_lacks_dot(const char* name) { return ext_dot(name) == NONE && !only_dots(name); }

bool file_name_add_dot(char* name, size_t max) {
    if (!file_name_lacks_dot(name)) return true;
    size_t len = std::strlen(name);
    // max leaves out the terminator, so the buffer needs max + 1 bytes.
    if (len + 1 > max) return false;
    name[len] = '.';
    name[len + 1] = '\0';
    return true;
}

bool file_name_take(char* buffer, size_t max, const char* name, bool as_given) {
    size_t len = std::strlen(name);
    bool add_dot = !as_given && file_name_lacks_dot(name);
    if (len + (add_dot ? 1 : 0) > max) return false;
    std::memcpy(buffer, name, len + 1);
    if (add_dot) file_name_add_dot(buffer, max);
    return true;
}

void file_name_trim(char* name) {
    size_t len = std::strlen(name);
    while (len > 0 && name[len - 1] == ' ') --len;
    name[len] = '\0';
}

bool file_name_set_ext(char* name, const char* ext, size_t max) {
    size_t dot = ext_dot(name);
    size_t stem = dot == NONE ? std::strlen(name) : dot;
    size_t ext_len = std::strlen(ext);
    if (stem + 1 + ext_len > max) return false;
    name[stem] = '.';
    std::memcpy(name + stem + 1, ext, ext_len + 1);
    return true;
}

void file_name_set_ext_cut(char* name, const char* ext, size_t max) {
    if (file_name_set_ext(name, ext, max)) return;
    size_t ext_len = std::strlen(ext);
    // With max 12 and ext 000, LONGFILENAME is cut at 8 and becomes LONGFILE.000, exactly 12 long.
    size_t cut = max > ext_len ? max - 1 - ext_len : 0;
    if (cut < std::strlen(name)) name[cut] = '\0';
    file_name_set_ext(name, ext, max);
}

bool file_name_same_file(const char* a, const char* b) {
    struct stat sa, sb;
    if (stat(file_name_path(a).c_str(), &sa) != 0 || stat(file_name_path(b).c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

namespace {
// The directory resolved, then the last component as it is ("" if the directory is not there).
std::string place_of(const char* name) {
    std::string path = file_name_path(name);
    size_t slash = path.rfind('/');
    // Only the directory has to exist, so names of files not yet created can be compared too; for
    // /A the root slash itself is kept.
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash ? slash : 1);
    char resolved[PATH_MAX];
    if (!realpath(dir.c_str(), resolved)) return "";
    return std::string(resolved) + "/" + path.substr(slash == std::string::npos ? 0 : slash + 1);
}
}  // namespace

bool file_name_same_place(const char* a, const char* b) {
    std::string pa = place_of(a);
    return !pa.empty() && pa == place_of(b);
}

// Names that differ only in case count as the same even when neither file exists.
bool file_names_same(const char* a, const char* b) { return strcasecmp(a, b) == 0 || file_name_same_file(a, b); }

NameApart file_name_keep_apart(char* name, const char* source, int steps, size_t max, bool cut_to_fit) {
    if (!file_names_same(name, source)) return NameApart::Apart;
    const char* ext = steps == 0 ? "000" : "~~~";
    std::string before(name);
    if (cut_to_fit)
        file_name_set_ext_cut(name, ext, max);
    else if (!file_name_set_ext(name, ext, max))
        return NameApart::TooLong;
    // A.TXT becomes A.000 at step 0 and A.~~~ at a later one; a later step that changes nothing
    // has no new name to offer.
    return steps > 0 && before == name ? NameApart::Exhausted : NameApart::Renamed;
}

std::string file_name_path(const char* name) {
    std::string path(name);
    if (path.size() < 2 || path.back() != '.') return path;
    std::string stem = path.substr(0, path.size() - 1);
    // A.B. keeps its final dot because the stem still has an extension, and .. because its stem is
    // only dots.
    if (stem.back() == '/' || !file_name_lacks_dot(stem.c_str())) return path;
    struct stat st;
    // With lstat a dangling link named PART. counts as present, and only ENOENT lets the dot go.
    if (lstat(name, &st) == 0 || errno != ENOENT) return path;
    return stem;
}
