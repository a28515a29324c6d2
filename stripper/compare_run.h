// veltra --compare A B [--tolerance T] [--ignore-references]: the differences as
// "A:LINE: B:LINE: word ≠ word" lines on standard output, at most 20, then their
// count; status 0 when the programs are the same, 1 when not, 2 on an error.
#pragma once

class Runtime;

namespace veltra {

bool compare_asked(int argc, char** argv);
[[noreturn]] void run_compare(Runtime& rt, int argc, char** argv);

}  // namespace veltra
