/*
 * Turns a stream of terminal output into a grid of cells: feed splits the bytes into controls,
 * escape sequences and UTF-8 characters, csi acts on the sequences, and put writes the characters
 * with the current pen. Cursor, pen, last character and pending wrap carry over from one feed to
 * the next, but a CSI sequence must arrive whole: one cut off at the end is counted as unknown and
 * dropped.
 */
#include "tests/support/term_emulator.h"

#include <algorithm>
#include <cstdlib>

TermEmulator::TermEmulator(int rows, int cols, bool bce)
    : rows_(rows), cols_(cols), bce_(bce), grid_(size_t(rows), std::vector<TermCell>(size_t(cols))) {}

// Glyphs are UTF-8, so a byte offset in the result is a column only while the row is plain ASCII.
std::string TermEmulator::row_text(int row) const {
    std::string text;
    for (const TermCell& c : grid_[size_t(row)]) text += c.glyph;
    return text;
}

void TermEmulator::put(const std::string& glyph) {
    // A character in the last column leaves the cursor there; the wrap waits for the next one.
    // With 80 columns the 81st character goes to column 0 of the next row. Nothing scrolls, so on
    // the bottom row it overwrites that row's start.
    if (wrap_pending_) {
        wrap_pending_ = false;
        col_ = 0;
        if (row_ < rows_ - 1) ++row_;
    }
    TermCell c = pen_;
    c.glyph = glyph;
    last_ = glyph;
    grid_[size_t(row_)][size_t(col_)] = c;
    if (col_ == cols_ - 1)
        wrap_pending_ = true;
    else
        ++col_;
}

void TermEmulator::sgr(const std::vector<int>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        int a = args[i];
        if (a == 0) pen_ = TermCell{};
        else if (a == 1) pen_.bold = true;
        else if (a == 5) pen_.blink = true;
        else if (a == 7) pen_.reverse = true;
        else if (a == 22) pen_.bold = false;
        else if (a == 25) pen_.blink = false;
        else if (a == 27) pen_.reverse = false;
        else if (a == 39) pen_.fg = -1;
        else if (a == 49) pen_.bg = -1;
        else if (a >= 30 && a <= 37) pen_.fg = a - 30;
        else if (a >= 40 && a <= 47) pen_.bg = a - 40;
        else if (a >= 90 && a <= 97) pen_.fg = a - 90 + 8;
        else if (a >= 100 && a <= 107) pen_.bg = a - 100 + 8;
        else if ((a == 38 || a == 48) && i + 2 < args.size() && args[i + 1] == 5) {
            (a == 38 ? pen_.fg : pen_.bg) = args[i + 2];
            // 38;5;208 sets the foreground to 208; its two operands are passed over, or the 5
            // would then turn on blink.
            i += 2;
        } else ++unknown_;
    }
}

void TermEmulator::csi(const std::string& params, char final) {
    if (params == "?25" && (final == 'l' || final == 'h')) {
        visible_ = final == 'h';
        return;
    }
    if (params == "?1049") return;  // alternate screen: one grid is enough here
    if (params == "?12" && (final == 'l' || final == 'h')) return;  // cursor blink
    std::vector<int> args;
    size_t start = 0;
    // An empty field becomes 0: ";7" gives 0 and 7, and empty params give a single 0, so args[0]
    // exists for every case below.
    while (start <= params.size()) {
        size_t end = params.find(';', start);
        if (end == std::string::npos) end = params.size();
        args.push_back(end > start ? std::atoi(params.substr(start, end - start).c_str()) : 0);
        start = end + 1;
    }
    // Of the sequences that get this far, only a change of pen keeps the pending wrap.
    wrap_pending_ = wrap_pending_ && final == 'm';
    switch (final) {
    case 'H':
        // Positions count from 1, and 0 or a missing one means 1: "5;11" is row 4, column 10 of
        // the grid.
        row_ = std::clamp((args.size() > 0 && args[0] ? args[0] : 1) - 1, 0, rows_ - 1);
        col_ = std::clamp((args.size() > 1 && args[1] ? args[1] : 1) - 1, 0, cols_ - 1);
        break;
    case 'J':
        if (args[0] != 2) ++unknown_;
        for (auto& row : grid_) std::fill(row.begin(), row.end(), blank());
        break;
    case 'K': erase(col_, cols_); break;
    case 'X': erase(col_, std::min(cols_, col_ + std::max(args[0], 1))); break;
    case 'C': col_ = std::min(cols_ - 1, col_ + std::max(args[0], 1)); break;
    case 'G': col_ = std::clamp(args[0] - 1, 0, cols_ - 1); break;
    case 'b':
        for (int n = std::max(args[0], 1); n > 0 && !last_.empty(); --n) put(last_);
        break;
    case 't': break;  // window title stack: nothing to show
    case 'm': sgr(args); break;
    default: ++unknown_; break;
    }
}

// What erasing leaves: with bce the pen's background, else the terminal's own.
TermCell TermEmulator::blank() const {
    // Only the background is taken from the pen; bold, blink and reverse don't survive an erase.
    TermCell cell;
    if (bce_) cell.bg = pen_.bg;
    return cell;
}

void TermEmulator::erase(int from, int to) {
    for (int c = from; c < to; ++c) grid_[size_t(row_)][size_t(c)] = blank();
}

void TermEmulator::feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b == 0x1B) {
            if (i + 1 < bytes.size() && bytes[i + 1] == '[') {
                size_t j = i + 2;
                while (j < bytes.size() && (bytes[j] < 0x40 || bytes[j] > 0x7E)) ++j;
                // No final byte came, so the rest of the bytes can't be told apart from
                // parameters.
                if (j >= bytes.size()) {
                    ++unknown_;
                    return;
                }
                csi(bytes.substr(i + 2, j - i - 2), bytes[j]);
                i = j + 1;
            } else if (i + 2 < bytes.size() && bytes[i + 1] == '(' && bytes[i + 2] == 'B') {
                i += 3;  // the ASCII character set, which is in force anyway
            } else {
                ++unknown_;
                i += 2;
            }
            continue;
        }
        if (b == '\a') ++bells_;
        else if (b == '\r') col_ = 0, wrap_pending_ = false;
        else if (b == '\n') row_ = std::min(row_ + 1, rows_ - 1), wrap_pending_ = false;
        else if (b < 0x20 || b == 0x7F) ++unknown_;
        if (b < 0x20 || b == 0x7F) {
            ++i;
            continue;
        }
        // One UTF-8 character.
        size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        // The lead byte gives the length: 0xC3 starts two bytes, 0xE2 three. The whole character
        // fills one cell.
        put(bytes.substr(i, len));
        i += len;
    }
}
