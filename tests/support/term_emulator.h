// A tiny terminal for tests: interprets the ANSI sequences the renderer sends (cup,
// clear, el, ech, cuf, hpa, rep, sgr, cursor show/hide, bell) into a grid of cells.
// Erasing fills with the pen's background when the terminal has bce (the default).
#pragma once
#include <string>
#include <vector>

struct TermCell {
    std::string glyph = " ";  // UTF-8 text of the character
    int fg = -1, bg = -1;     // ANSI colour numbers; -1 the terminal's default
    bool bold = false, blink = false, reverse = false;
};

class TermEmulator {
public:
    TermEmulator(int rows, int cols, bool bce = true);
    void feed(const std::string& bytes);

    const TermCell& cell(int row, int col) const { return grid_[size_t(row)][size_t(col)]; }
    std::string row_text(int row) const;
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    int cursor_row() const { return row_; }
    int cursor_col() const { return col_; }
    bool cursor_visible() const { return visible_; }
    int bells() const { return bells_; }
    // Sequences it did not understand, and control bytes that reached the grid.
    int unknown() const { return unknown_; }

private:
    void put(const std::string& glyph);
    void erase(int from, int to);
    TermCell blank() const;
    void csi(const std::string& params, char final);
    void sgr(const std::vector<int>& args);

    int rows_, cols_;
    bool bce_;
    std::vector<std::vector<TermCell>> grid_;
    TermCell pen_;
    std::string last_;  // the last character written, for rep
    int row_ = 0, col_ = 0;
    bool wrap_pending_ = false;
    bool visible_ = true;
    int bells_ = 0, unknown_ = 0;
};
