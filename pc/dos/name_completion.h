// Completing a typed file name from its directory, as a shell's Tab does.
#pragma once
#include <string>
#include <vector>

struct NameCompletion {
    std::string text;                  // the typed text, completed as far as all matches agree
    std::vector<std::string> matches;  // the names in the directory that begin with it, sorted
};

// The entries of the typed name's directory (the part up to its last '/', else the
// current directory) that begin with the rest; hidden ones only when the rest begins
// with '.'. A single match that is a directory gets its '/'.
NameCompletion name_complete(const std::string& typed);
