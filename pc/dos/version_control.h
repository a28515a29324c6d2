// What happens to a file that a new one replaces, as GNU cp and mv name it: nothing
// (the old file goes), a numbered copy NAME.~N~, or a simple one NAME~.
#pragma once
#include <string>

#include "pc/process/result.h"

enum class VersionControl { None, Numbered, Existing, Simple };

// GNU's words: none off, numbered t, existing nil, simple never. False for any other.
bool version_control_parse(const char* word, VersionControl& control);
// The file at path (if any) keeps its content under the backup name control gives,
// through a hard link, so that path itself stays in place.
Result<void> version_control_keep(const std::string& path, VersionControl control);
// The name the file at path would be kept under ("" for None).
std::string version_control_name(const std::string& path, VersionControl control);
