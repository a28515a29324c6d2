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

// Names that lead to one file: equal without regard to case, or the same file under
// another spelling or through a link.
bool file_names_same(const char* a, const char* b);

// The path to open for name: a trailing '.' that only says "no extension" is not
// part of the file's name, so "O1234." opens O1234, unless a file named "O1234."
// exists. Every open of a name goes through this, so all of them reach one file.
std::string file_name_path(const char* name);
