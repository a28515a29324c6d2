// File names as DOS programs knew them, on a system whose names are paths. The
// extension of a name is what follows the last '.' of its last component (leading
// dots belong to the name, as in ".profile"). A name whose last component has no
// extension is written with a trailing '.', which means "no extension" as on DOS:
// "PART." is shown and compared as such, and opens the file PART.
#pragma once
#include <cstddef>
#include <string>

// True when the last component of name has no extension dot ("PART", "job.2024/x").
bool file_name_lacks_dot(const char* name);

// Appends the '.' of a name without extension. False, name unchanged, when the
// result would be longer than max characters.
bool file_name_add_dot(char* name, size_t max);

// Copies a name given on the command line into buffer, blanks and all, with the
// '.' of a name without extension unless as_given. False, buffer unchanged, when
// the result would be longer than max characters.
bool file_name_take(char* buffer, size_t max, const char* name, bool as_given);

// A name typed into an entry field loses the field's padding: its trailing blanks.
void file_name_trim(char* name);

// Gives name the extension ext, in place: the text after the last '.' of its last
// component is replaced, or '.' and ext are appended ("job.2024/x.nc" with "org"
// gives "job.2024/x.org", "PART" gives "PART.org"). False, name unchanged, when the
// result would be longer than max characters.
bool file_name_set_ext(char* name, const char* ext, size_t max);

// Gives name the extension ext like file_name_set_ext; a name too long for it loses
// the end of its stem instead, so the result always fits max characters.
void file_name_set_ext_cut(char* name, const char* ext, size_t max);

// What one step of keeping a name apart from the source's did.
enum class NameApart {
    Apart,      // the names lead to different files: nothing done
    Renamed,    // the name took the step's extension
    TooLong,    // with the extension it would pass max characters: unchanged
    Exhausted,  // it has ~~~ and still leads to the source's file (through a link): unchanged
};

// A target or backup name must not lead to the file it is made from. One step renames
// such a name: the first (steps 0) gives it the extension 000, each later one ~~~, which
// only a source whose own extension is 000 needs. ~~~ again changes nothing, so the
// steps end. With cut_to_fit a name too long for the extension is cut instead of
// refused (see file_name_set_ext_cut).
NameApart file_name_keep_apart(char* name, const char* source, int steps, size_t max, bool cut_to_fit);

// True when both names lead to the same file (the same device and inode).
bool file_name_same_file(const char* a, const char* b);
// True when both names stand for one place, whether or not a file is there yet: the
// same last component in the same directory (reached by any spelling or link).
bool file_name_same_place(const char* a, const char* b);

// Names that lead to one file: equal without regard to case, or the same file under
// another spelling or through a link.
bool file_names_same(const char* a, const char* b);

// The path to open for name: a trailing '.' that only says "no extension" is not
// part of the file's name, so "O1234." opens O1234, unless a file named "O1234."
// exists. Every open of a name goes through this, so all of them reach one file.
std::string file_name_path(const char* name);
