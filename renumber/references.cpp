/*
 * Finds the words that name block numbers, learns which new numbers those blocks get, and tells
 * how a word is to be rewritten. A collecting scanner adds references as blocks end; seal then
 * fixes their scopes and builds the sorted target table, learn fills the table block by block, and
 * a following scanner looks the words up by ordinal. The ordinals tie the two scans together, so
 * both have to count the same words in the same order.
 */
#include "renumber/references.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "pc/dos/fold.h"

namespace kordix {

void References::add(const Reference& reference) { list_.push_back(reference); }

// Scopes are settled here and not in add, because a program's caller may stand further down the
// file. Sorting is needed as settle_block adds P before Q even when Q was written first, while at
// expects rising ordinals.
void References::seal() {
    std::sort(list_.begin(), list_.end(),
              [](const Reference& a, const Reference& b) { return a.ordinal < b.ordinal; });
    targets_.clear();
    for (Reference& r : list_) {
        r.scope = r.kind == RefKind::Return ? scopes_.return_scope(r.program) : r.program;
        if (r.numeric && r.scope != ProgramScopes::NO_SCOPE) targets_.push_back(Target{r.scope, r.target});
    }
    std::sort(targets_.begin(), targets_.end());
    // References to the same number in one scope share a target, so learn has one count to raise.
    targets_.erase(std::unique(targets_.begin(), targets_.end(),
                               [](const Target& a, const Target& b) { return !(a < b) && !(b < a); }),
                   targets_.end());
    targets_.shrink_to_fit();
    next_ = learn_at_ = 0;
    sealed_ = true;
}

const References::Target* References::find(uint32_t program, int64_t number) const {
    Target key{program, number};
    auto it = std::lower_bound(targets_.begin(), targets_.end(), key);
    return it != targets_.end() && !(key < *it) ? &*it : nullptr;
}

const References::Target* References::find(const Reference& reference) const {
    return reference.scope == ProgramScopes::NO_SCOPE ? nullptr : find(reference.scope, reference.target);
}

void References::learn(uint32_t program, int64_t old_number, int32_t new_number) {
    // Called for every block: most lie outside the targets' range, or between the
    // targets the block before them lay between (the numbers mostly rise).
    Target key{program, old_number};
    if (targets_.empty() || key < targets_.front() || targets_.back() < key) return;
    size_t at = learn_at_;  // the first target not below the last block's number
    // For targets 100 and 200 in one program, block 150 sets at to the 200 entry, and block 190
    // finds here still true; block 200 then matches that entry without a search.
    const bool here = at < targets_.size() && !(targets_[at] < key) && (at == 0 || targets_[at - 1] < key);
    if (!here) {
        const bool next = at + 1 < targets_.size() && targets_[at] < key && !(targets_[at + 1] < key);
        at = next ? at + 1 : size_t(std::lower_bound(targets_.begin(), targets_.end(), key) - targets_.begin());
        learn_at_ = at;
    }
    Target& target = targets_[at];  // (the range holds the key: at is a target)
    if (key < target) return;
    // The first block with the number supplies the new one; later ones raise the count alone,
    // which state reports as Twice.
    if (target.blocks++ == 0) target.new_number = new_number;
}

const Reference* References::at(uint64_t ordinal) {
    // Lookups come in reading order, so the search goes on from the last one.
    while (next_ < list_.size() && list_[next_].ordinal < ordinal) ++next_;
    return next_ < list_.size() && list_[next_].ordinal == ordinal ? &list_[next_] : nullptr;
}

RefState References::state(const Reference& reference) const {
    if (!reference.numeric) return RefState::NotNumber;
    if (reference.scope == ProgramScopes::NO_SCOPE) return RefState::NoReturn;
    const Target* target = find(reference);
    if (!target || target->blocks == 0) return RefState::NoBlock;
    if (target->blocks > 1) return RefState::Twice;
    return target->new_number == reference.target ? RefState::Kept : RefState::Moved;
}

// Needs a reference that has a target: callers ask state first and go on only for Kept or Moved.
int32_t References::new_number(const Reference& reference) const { return find(reference)->new_number; }

// A number that occurs twice is judged by its first block. Until a block with the number is
// learned the answer is false.
bool References::points_elsewhere(const Reference& reference) const {
    if (!reference.numeric) return false;
    const Target* target = find(reference);
    return target && target->blocks != 0 && target->new_number != reference.target;
}

std::string References::problem(const Reference& reference) const {
    char text[96];
    const char* written = reference.text;
    switch (state(reference)) {
    case RefState::NotNumber:
        std::snprintf(text, sizeof text, "%s: not a number", written);
        break;
    case RefState::NoBlock:
        std::snprintf(text, sizeof text, "%s: no block N%lld", written, (long long)reference.target);
        break;
    case RefState::Twice:
        std::snprintf(text, sizeof text, "%s: N%lld occurs twice", written, (long long)reference.target);
        break;
    case RefState::NoReturn:
        std::snprintf(text, sizeof text, "%s: %s is called by %zu programs", written,
                      scopes_.name(reference.program).c_str(), scopes_.callers(reference.program));
        break;
    case RefState::Moved:
        std::snprintf(text, sizeof text, "%s: N%lld becomes N%04d", written, (long long)reference.target,
                      int(new_number(reference)));
        break;
    case RefState::Kept:
        std::snprintf(text, sizeof text, "%s", written);
        break;
    }
    return text;
}

std::string References::message(const Reference& reference) const {
    return "line " + std::to_string(reference.line) + ": " + problem(reference);
}

// ---- finding them -----------------------------------------------------------

namespace {

constexpr size_t WORD_TEXT_MAX = 12;  // what a message shows of one word

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// The word's letters are exactly these (any case).
bool letters_are(const program::Piece& word, const char* name) {
    size_t n = std::strlen(name);
    if (word.letters != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (fold_upper(word.data[i]) != name[i]) return false;
    return true;
}

std::string shown(const uint8_t* p, size_t n) {
    return std::string(reinterpret_cast<const char*>(p), std::min(n, WORD_TEXT_MAX));
}

}  // namespace

// The scanner keeps its own program index, which moves in both scans; the scope table grows only
// while collecting. The program starts without a number, and the next word may supply it.
void ReferenceScanner::program_start() {
    ++program_;
    program_word_ = true;
    if (collecting_) refs_->scopes().start_program(false, 0);
}

const program::ByteSet& ReferenceScanner::letters() {
    static constexpr program::ByteSet LETTERS{'G', 'M', 'O', 'P', 'Q'};
    return LETTERS;
}

// GOTO is covered by its O. G and M are absent because their codes lead to a reference or a call
// only together with a P or Q word.
const program::ByteSet& ReferenceScanner::lines() {
    static constexpr program::ByteSet LINES{'O', 'o', 'P', 'p', 'Q', 'q', ':'};
    return LINES;
}

ReferenceScanner::Rewrite ReferenceScanner::word(const program::Piece& word) {
    const uint8_t* v = word.data + word.letters;
    size_t n = word.size - word.letters;
    if (program_word_) {  // O0100 or :0100
        program_word_ = false;
        if (collecting_ && n > 0 && is_digit(v[0])) {
            int64_t number = 0;
            for (size_t k = 0; k < n && is_digit(v[k]); ++k)
                number = number > (INT64_MAX - 9) / 10 ? INT64_MAX : number * 10 + (v[k] - '0');
            refs_->scopes().number_current(number);
        }
        return {};
    }
    if (letters_are(word, "GOTO")) {
        size_t at = word.letters;
        while (at < word.size && word.data[at] == ' ') ++at;
        if (at == word.size) return {};
        Candidate found;
        Rewrite rewrite = target(word, at, found);
        if (collecting_) add(found, shown(word.data, word.letters), RefKind::Jump);
        return rewrite;
    }
    if (word.letters != 1 || n == 0) return {};
    int letter = fold_upper(word.data[0]);
    if (letter == 'G' || letter == 'M') {
        if (!is_digit(v[0])) return {};
        int64_t value = 0;
        size_t k = 0;
        // Once above 1000 the value stops growing, which rules out overflow and can't turn a long
        // code into one of those tested below. Leading zeros don't matter: M097 gives 97.
        for (; k < n && is_digit(v[k]); ++k) value = value > 1000 ? value : value * 10 + (v[k] - '0');
        // (the word's text is kept only for the codes that make references)
        if (letter == 'G' && value >= 70 && value <= 73) {
            // The flags last to the end of the block, where settle_block pairs them with P and Q,
            // since the code may stand after its P.
            g_cycle_ = true;
            g_text_ = shown(word.data, 1 + k);
        } else if (letter == 'M' && (value == 96 || value == 97 || value == 99)) {
            m_call_ = true;
            m_return_ = value == 99;
            m_text_ = shown(word.data, 1 + k);
        } else if ((letter == 'M' && value == 98) || (letter == 'G' && value == 65)) {
            calls_ = true;
        }
        return {};
    }
    if (letter != 'P' && letter != 'Q') return {};
    if (!is_digit(v[0]) && v[0] != '#' && v[0] != '[') return {};
    Candidate found;
    found.seen = true;
    // Whether this P or Q is a reference isn't known until the block ends, yet a rewrite must be
    // returned now. The ordinal lookup decides it: a word that the collecting scan did not add
    // isn't in the list and stays as it is.
    Rewrite rewrite = target(word, 1, found);
    Candidate& candidate = letter == 'P' ? p_ : q_;
    // The block's first P and first Q count; a repeated one still uses up an ordinal.
    if (!candidate.seen) candidate = found;
    return rewrite;
}

// The number a reference word names, from at: a plain number, to be rewritten when it
// is a reference to follow, or a target that is no number ("#1", "[#2+10]").
ReferenceScanner::Rewrite ReferenceScanner::target(const program::Piece& word, size_t at, Candidate& found) {
    int c = word.data[at];
    if (!is_digit(c) && c != '#' && c != '[') return {};
    // Counted before any test of mode or kind, so that a word has the same ordinal in both scans.
    found.ordinal = ++ordinal_;
    found.line = word.line;
    size_t lead = word.letters == 1 ? 1 : 0;  // a P or Q shows its letter
    if (!is_digit(c)) {
        if (collecting_) found.text = std::string(lead ? word.text() : "", lead) + shown(word.data + at, word.size - at);
        return {};
    }
    size_t k = at;
    int64_t value = 0;
    while (k < word.size && is_digit(word.data[k])) {
        int digit = word.data[k++] - '0';
        value = value > (INT64_MAX - digit) / 10 ? INT64_MAX : value * 10 + digit;
    }
    size_t digits = k - at;
    found.value = value;
    found.digits = uint8_t(digits > 255 ? 255 : digits);
    // P100. with its decimal point is not whole, and add then marks it as not numeric.
    found.whole = k == word.size || word.data[k] != '.';
    if (collecting_) found.text = std::string(lead ? word.text() : "", lead) + shown(word.data + at, digits);
    const Reference* reference = follow_ ? refs_->at(found.ordinal) : nullptr;
    RefState state = reference ? refs_->state(*reference) : RefState::NotNumber;
    // A block number below 0 (only settings outside the program's range give one)
    // is never written into a word.
    if ((state != RefState::Kept && state != RefState::Moved) || refs_->new_number(*reference) < 0) return {};
    if (reference->kind == RefKind::Lathe && !follow_lathe_) return {};
    // For P0100 this gives offset 1 and 4 digits to replace, with the old digit count passed along
    // as the last value.
    return {at, digits, refs_->new_number(*reference), int(digits)};
}

void ReferenceScanner::add(const Candidate& found, const std::string& word, RefKind kind) {
    Reference r{};
    r.kind = kind;
    r.ordinal = found.ordinal;
    r.line = found.line;
    r.target = found.value;
    r.numeric = found.digits > 0 && found.whole;
    r.digits = found.digits;
    r.program = program_;
    std::snprintf(r.text, sizeof r.text, "%s %s", word.c_str(), found.text.c_str());
    refs_->add(r);
}

// Has to run at the end of each block, before the next program starts, because a call is filed
// under the current program. The M codes take P for themselves: with M97 and G71 in one block, P
// is added as a jump and only Q as a lathe reference, so no ordinal enters the list twice.
void ReferenceScanner::settle_block() {
    if (collecting_) {
        if (m_call_ && p_.seen) add(p_, m_text_, m_return_ ? RefKind::Return : RefKind::Jump);
        // P and Q are taken only together and only as plain numbers: G71 P100 Q200 gives two
        // references, G71 P100 alone gives none.
        if (lathe_ && g_cycle_ && p_.seen && q_.seen && p_.digits && p_.whole && q_.digits && q_.whole) {
            if (!m_call_) add(p_, g_text_, RefKind::Lathe);
            add(q_, g_text_, RefKind::Lathe);
        }
        if (calls_ && p_.seen && p_.digits && p_.whole) refs_->scopes().call(p_.value);
    }
    g_cycle_ = m_call_ = calls_ = false;
    p_.seen = q_.seen = false;
}

}  // namespace kordix
