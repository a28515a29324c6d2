// The programs of one file and who calls whom. An O word (or ':') as the first word of
// a block starts a new program; the block numbers belong to their program. A jump
// (GOTO, M97 P, M96 P) and a lathe cycle name a block of their own program; an M99 P
// names a block of the one program that calls its program (M98 P, G65 P), or of its
// own program when nothing in the file calls it. Memory grows with the programs and
// the calls between them, never with the blocks.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kordix {

class ProgramScopes {
public:
    static constexpr uint32_t NO_SCOPE = UINT32_MAX;

    // The text before the first O word is program 0. A new program starts; has_number
    // false for a ':' or an O without digits (nothing can call it). Returns its index.
    uint32_t start_program(bool has_number, int64_t number);
    uint32_t current() const { return current_; }
    // The current program's number, once its O word is read.
    void number_current(int64_t number) { programs_[current_] = Program{true, number}; }
    // The current program calls the program numbered number.
    void call(int64_t number);

    // Where an M99 P of the program returns: the caller's index, its own index when
    // nothing in the file calls it, or NO_SCOPE when more than one program does.
    uint32_t return_scope(uint32_t program) const;
    // "O0200" for a program with a number, else "program 3" (counted from 1).
    std::string name(uint32_t program) const;
    // How many programs call the program (for the message of a return that can't be told).
    size_t callers(uint32_t program) const;

private:
    struct Program {
        bool has_number;
        int64_t number;
    };
    std::vector<Program> programs_{Program{false, 0}};
    std::vector<std::pair<int64_t, uint32_t>> calls_;  // (number called, caller), each pair once
    uint32_t current_ = 0;
};

}  // namespace kordix
