// The words of a program that name a block by its number: GOTO n, the P of a block
// holding M99, M97 or M96, and (for lathes) the P and Q of the cycles G70 to G73. A
// pass collects them while the backup is copied, learns the new number of every block
// they name while it renumbers, and can then rewrite them. Each names a block of the
// program its number belongs to (ProgramScopes). Memory grows with the references and
// the programs only, never with the blocks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "program/program_reader.h"
#include "renumber/program_scopes.h"

namespace kordix {

// What names the block: a jump in its own program (GOTO, M97 P, M96 P), a return
// (M99 P), or a lathe cycle's P or Q (G70 to G73).
enum class RefKind : uint8_t { Jump, Return, Lathe };

struct Reference {
    uint64_t ordinal;  // which number-taking word of the body it is, in reading order
    uint32_t line;     // the file's line, from 1
    int64_t target;    // the block number named (numeric references only)
    bool numeric;      // a plain number, which can be followed
    uint8_t digits;    // the old number's digits, kept at least when rewritten
    RefKind kind;
    uint32_t program;  // the program it stands in (0: the text before the first O word)
    uint32_t scope;    // the program whose block it names (once sealed), or NO_SCOPE
    char text[32];     // as written: "G71 P10", "GOTO 77", "GOTO #1"
};

// What renumbering does to a reference.
enum class RefState {
    Kept,       // its block keeps the number
    Moved,      // its block gets another number
    NoBlock,    // no block has the number
    Twice,      // more than one block has it
    NotNumber,  // not a plain number
    NoReturn,   // an M99 P of a program that more than one program calls
};

class References {
public:
    // While collecting: one more reference (any order), and the programs and calls met.
    void add(const Reference& reference);
    ProgramScopes& scopes() { return scopes_; }
    const ProgramScopes& scopes() const { return scopes_; }
    // Collecting ends: the references in reading order, their targets known.
    void seal();
    bool sealed() const { return sealed_; }

    // While renumbering: the block of the program numbered old_number gets new_number.
    void learn(uint32_t program, int64_t old_number, int32_t new_number);
    // Sealed, instead of a read that learns: blocks(program, number, new_number) says
    // how many blocks of the program have the number (0, 1, or 2 for more) and sets
    // the first one's new number.
    template <class Blocks>
    void learn_targets(Blocks blocks) {
        for (Target& target : targets_) target.blocks = blocks(target.program, target.number, target.new_number);
    }

    // The reference that is the ordinal-th number-taking word, or null.
    const Reference* at(uint64_t ordinal);
    RefState state(const Reference& reference) const;
    // The new number of a reference's block; state() must be Kept or Moved.
    int32_t new_number(const Reference& reference) const;

    const std::vector<Reference>& list() const { return list_; }
    // True when the reference would point at another block after the renumbering
    // (where its number names several blocks, the first one's new number counts).
    bool points_elsewhere(const Reference& reference) const;
    // "line 40: GOTO 77: no block N77" and its kind, for a reference that can't be
    // followed; "line 12: G71 P10: N10 becomes N0140" for one that moved.
    std::string message(const Reference& reference) const;
    // The same without the "line N: " lead, for FILE:LINE: lines.
    std::string problem(const Reference& reference) const;

private:
    struct Target {
        uint32_t program;
        int64_t number;
        uint32_t blocks = 0;
        int32_t new_number = 0;  // the first block's
        bool operator<(const Target& other) const {
            return program != other.program ? program < other.program : number < other.number;
        }
    };
    const Target* find(uint32_t program, int64_t number) const;
    const Target* find(const Reference& reference) const;

    std::vector<Reference> list_;
    std::vector<Target> targets_;  // sorted by program and number
    ProgramScopes scopes_;
    size_t next_ = 0;              // at(): where the last lookup stood
    size_t learn_at_ = 0;          // learn(): the target the last block's number led to
    bool sealed_ = false;
};

// Finds the reference words among the words of a read (program::Detail::Words): GOTO
// and its target, the P of a block holding M99, M97 or M96, and with lathe the P and Q
// of G70 to G73 when both are whole numbers. Nothing in a comment is a word, so
// nothing there is a reference. An unsealed set collects what is found; a sealed one,
// with follow, tells where a word's number is to be rewritten (a lathe cycle's only
// with follow_lathe).
class ReferenceScanner {
public:
    ReferenceScanner(References* refs, bool lathe, bool follow_lathe, bool follow)
        : refs_(refs),
          lathe_(lathe),
          follow_lathe_(follow_lathe),
          collecting_(refs && !refs->sealed()),
          follow_(refs && refs->sealed() && follow) {}

    // Where a word's digits are to be replaced, and by what (number < 0: leave them).
    struct Rewrite {
        size_t at = 0, size = 0;
        int32_t number = -1;
        int width = 0;
    };
    Rewrite word(const program::Piece& word);
    // The first letters of the words it looks at (G, M, O, P, Q), for the reader.
    static const program::ByteSet& letters();
    // The bytes a line needs to hold a reference or start a program (O, P, Q, ':'):
    // lines without them are read by blocks. The G and M words of such a line only
    // mark its own block, and its ordinals count only GOTO and P or Q targets.
    static const program::ByteSet& lines();
    // A block ends at its line end (and at the body's end): its P and Q are settled.
    void block_end() {
        if (g_cycle_ || m_call_ || calls_ || p_.seen || q_.seen) settle_block();
    }
    // A block whose first word is O or ':' starts a new program (its number is that
    // word's); the references and calls that follow belong to it.
    void program_start();
    uint32_t program() const { return program_; }

private:
    struct Candidate {
        bool seen = false;
        bool whole = false;  // a plain whole number
        uint8_t digits = 0;
        uint64_t ordinal = 0;
        uint32_t line = 0;
        int64_t value = 0;
        std::string text;
    };
    Rewrite target(const program::Piece& word, size_t at, Candidate& found);
    void add(const Candidate& found, const std::string& word, RefKind kind);
    void settle_block();

    References* refs_;
    const bool lathe_, follow_lathe_, collecting_, follow_;
    uint64_t ordinal_ = 0;  // number-taking words so far
    bool g_cycle_ = false, m_call_ = false, m_return_ = false;
    bool calls_ = false;           // the block holds M98 or G65: its P is a program number
    bool program_word_ = false;    // the next word is the O word that starts a program
    uint32_t program_ = 0;
    std::string g_text_, m_text_;
    Candidate p_, q_;
};

}  // namespace kordix
