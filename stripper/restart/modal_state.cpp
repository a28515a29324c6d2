// The interpreter of the modal state: each block's words into the state, the set-aside
// codes only into the position.
#include "stripper/restart/modal_state.h"

#include <cstdio>
#include <cstring>
#include <optional>

namespace veltra::restart {

namespace {

// A value as written: a sign, digits and a point. Anything after is ignored.
double number(std::string_view v) {
    static constexpr double TENTHS[] = {1, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9};
    size_t i = 0;
    bool negative = false;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) negative = v[i++] == '-';
    double whole = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) whole = whole * 10 + (v[i] - '0');
    if (i < v.size() && v[i] == '.') {
        // Digits after the point are gathered as an integer and scaled once: "12.375" gives frac
        // 375 and digits 3, so 12 + 375 * 0.001. From the tenth digit on they are skipped, which
        // keeps the index within TENTHS.
        uint64_t frac = 0;
        size_t digits = 0;
        for (++i; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i)
            if (digits < 9) frac = frac * 10 + uint64_t(v[i] - '0'), ++digits;
        whole += double(frac) * TENTHS[digits];
    }
    return negative ? -whole : whole;
}

bool has_point(std::string_view v) { return v.find('.') != std::string_view::npos; }

std::optional<AxisName> axis_of(char letter) {
    switch (letter) {
    case 'X': return AxisName::X;
    case 'Y': return AxisName::Y;
    case 'Z': return AxisName::Z;
    case 'A': return AxisName::A;
    case 'B': return AxisName::B;
    case 'C': return AxisName::C;
    default: return std::nullopt;
    }
}

// U, V and W: steps on X, Y and Z.
std::optional<AxisName> stepped_axis(char letter) {
    switch (letter) {
    case 'U': return AxisName::X;
    case 'V': return AxisName::Y;
    case 'W': return AxisName::Z;
    default: return std::nullopt;
    }
}

// Codes are in tenths, as g_code_of() gives them: 730 is G73, and 810 to 890 are G81 to G89. The
// remainder test keeps out codes with a decimal, such as 811.
bool is_cycle(int code) { return code == 730 || code == 760 || (code >= 810 && code <= 890 && code % 10 == 0); }

// Room for the letter and six characters of the value; snprintf cuts the rest and still ends the
// string.
void copy_word(char (&into)[8], char letter, std::string_view value) {
    std::snprintf(into, sizeof into, "%c%.*s", letter, int(value.size()), value.data());
}

}  // namespace

void Text::assign(std::string_view v, uint64_t at) {
    len = uint8_t(v.size() < MAX ? v.size() : MAX);
    std::memcpy(chars, v.data(), len);
    chars[len] = '\0';
    line = at;
}

// Gives ten times the code, so that codes with one decimal stay whole numbers: "1" and "01" give
// 10, "54.1" gives 541. A sign, an empty value or a second decimal as in "54.12" gives -1, which
// matches no case in take(). M codes go through it too, so M06 is 60.
int g_code_of(std::string_view v) {
    size_t i = 0;
    int whole = 0;
    if (v.empty()) return -1;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
        whole = whole * 10 + (v[i] - '0');
        // Checked after each digit, so a long run of digits can't overflow whole.
        if (whole > 100000) return -1;
    }
    // Without a digit before the point, something must follow it: ".5" gives 5, while "." alone
    // gives -1.
    if (i == 0 && (v.size() < 2 || v[0] != '.')) return -1;
    int tenth = 0;
    if (i < v.size()) {
        if (v[i] != '.') return -1;
        ++i;
        if (i < v.size()) {
            if (v[i] < '0' || v[i] > '9') return -1;
            tenth = v[i] - '0';
            ++i;
        }
        for (; i < v.size(); ++i)
            if (v[i] != '0') return -1;
    }
    return whole * 10 + tenth;
}

// A nonzero line is what marks a hazard as present, and writing 0 clears it. This overwrites what
// is there, so callers that want to keep the first occurrence test the entry beforehand.
void ModalState::set_hazard(Hazard h, uint64_t line, std::string_view word) {
    size_t i = size_t(h);
    hazard[i] = line;
    size_t n = word.size() < sizeof hazard_word[i] - 1 ? word.size() : sizeof hazard_word[i] - 1;
    std::memcpy(hazard_word[i], word.data(), n);
    hazard_word[i][n] = '\0';
}

// The position becomes unknown but lost_line stays 0: it turns into a hazard only if a later step
// needs the position.
void ModalState::lose_axis(AxisName ax) {
    at(ax).known = false;
    at(ax).lost_line = 0;
}

void ModalState::note_z() {
    const Axis& z = at(AxisName::Z);
    if (!z.known) return;
    // Once highest_z has been cleared, the next known Z is taken whatever highest_z_value still
    // holds. An equal Z keeps the earlier text and line.
    if (!highest_z.set() || z.value > highest_z_value) {
        highest_z = z.text;
        highest_z_value = z.value;
    }
}

// An absolute word is kept as written; an incremental one is added to the last value and the sum
// is written out anew. After Z10. a step of Z-2.5 makes the text "7.5".
void ModalState::move_axis(AxisName ax, const Word& w, uint64_t line, bool incremental) {
    Axis& a = at(ax);
    if (!incremental) {
        a.text.assign(w.value, line);
        // Only Z is compared (the highest); the others are read when a G91 step comes.
        a.valued = ax == AxisName::Z;
        if (a.valued) a.value = number(w.value);
        a.known = true;
        a.decimal = has_point(w.value);
        a.lost_line = 0;
        return;
    }
    if (!a.known) {
        // A step from an unknown place leads to another unknown place. The first such line is
        // remembered until an absolute word or lose_axis() clears it.
        if (a.lost_line == 0) a.lost_line = line;
        return;
    }
    if (!a.valued) a.value = number(a.text.view());
    a.valued = true;
    a.value += number(w.value);
    // Once either number has a point the sum keeps one, until the next absolute word decides
    // afresh.
    a.decimal = a.decimal || has_point(w.value);
    char buf[32];
    double shown = a.value == 0 ? 0.0 : a.value;  // no "-0"
    // Trailing zeros go, but one digit stays after the point: "7.5000" becomes "7.5" and "7.0000"
    // becomes "7.0".
    if (a.decimal) {
        int n = std::snprintf(buf, sizeof buf, "%.4f", shown);
        while (n > 0 && buf[n - 1] == '0' && buf[n - 2] != '.') buf[--n] = '\0';
        a.text.assign(std::string_view(buf, size_t(n)), line);
    } else {
        int n = std::snprintf(buf, sizeof buf, "%.0f", shown);
        a.text.assign(std::string_view(buf, size_t(n)), line);
    }
}

// The words are read in several passes, because a code late in a block can change what earlier
// words mean: first what the axis words stand for, then the modal groups, then tool, speed, feed
// and coolant, and the position last.
void ModalState::take(const Block& b) {
    const uint64_t line = b.line;
    if (b.too_long && !hazard[size_t(Hazard::LongBlock)]) set_hazard(Hazard::LongBlock, line, "");
    if (b.macro && !hazard[size_t(Hazard::Variable)]) set_hazard(Hazard::Variable, line, "#");
    if (b.keyword[0] && !hazard[size_t(Hazard::ProgramFlow)]) set_hazard(Hazard::ProgramFlow, line, b.keyword);
    if (b.count == 0) return;

    // What the block's codes make of its axis words.
    enum class Axes { Move, Ignore, Lose, Set } axes = Axes::Move;
    bool g50 = false;
    const Word* t_word = nullptr;
    const Word* p_word = nullptr;
    const Word* h_word = nullptr;
    bool m06 = false;
    bool only_numbers = true;  // an O or N line alone does not count as the first block
    for (size_t i = 0; i < b.count; ++i) {
        const Word& w = b.words[i];
        if (w.letter != 'O' && w.letter != 'N') only_numbers = false;
        if (w.letter == 'O' && seen_block && !hazard[size_t(Hazard::Subprogram)]) {
            char word[8];
            copy_word(word, 'O', w.value);
            set_hazard(Hazard::Subprogram, line, word);
        }
        if (w.letter == 'T') t_word = &w;
        if (w.letter == 'P') p_word = &w;
        if (w.letter == 'H') h_word = &w;
        if (w.letter == 'M') {
            int m = g_code_of(w.value);
            if (m == 60) m06 = true;
            if ((m == 970 || m == 980 || m == 990 || m == 20 || m == 300) && !hazard[size_t(Hazard::Subprogram)]) {
                char word[8];
                copy_word(word, 'M', w.value);
                set_hazard(Hazard::Subprogram, line, word);
            }
        }
        if (w.letter != 'G') continue;
        int g = g_code_of(w.value);
        // These codes decide about all axis words of the block; of several, the last one counts.
        // In "G04 X2." the X is no position, and after "G28 Z0" Z is no longer known.
        switch (g) {
        case 40: case 100: case 700: case 710: case 720: case 740: case 750: axes = Axes::Ignore; break;
        case 650: case 660:
            axes = Axes::Ignore;
            if (!hazard[size_t(Hazard::Subprogram)]) {
                char word[8];
                copy_word(word, 'G', w.value);
                set_hazard(Hazard::Subprogram, line, word);
            }
            break;
        case 280: case 300: case 530: case 310: case 382: case 383: case 384: case 385: axes = Axes::Lose; break;
        case 920: axes = Axes::Set; break;
        case 500: g50 = true; break;
        default: break;
        }
    }
    // Set after the loop, so an O word inside the first real block isn't taken for a further
    // program.
    if (!only_numbers) seen_block = true;

    // The modal groups, before the axes: a block's G90/G91 and G20/G21 hold for its own words.
    for (size_t i = 0; i < b.count; ++i) {
        const Word& w = b.words[i];
        if (w.letter != 'G') continue;
        int g = g_code_of(w.value);
        Code now{g, line};
        switch (g) {
        case 0: case 10: case 20: case 30:
            motion = now;
            hazard[size_t(Hazard::CannedCycle)] = 0;
            break;
        case 800:
            motion = now;
            hazard[size_t(Hazard::CannedCycle)] = 0;
            break;
        case 170: case 180: case 190: plane = now; break;
        case 900: case 910: distance = now; break;
        case 901: case 911: arc_distance = now; break;
        case 930: case 940: case 950: feed_mode = now; break;
        case 200: case 210:
            if (units.set() && units.code != g) {
                // The same numbers now mean other places.
                for (AxisName ax : ALL_AXES) lose_axis(ax);
                highest_z = Text{};
            }
            units = now;
            break;
        case 400:
            cutter = now;
            hazard[size_t(Hazard::CutterComp)] = 0;
            break;
        case 410: case 420: {
            cutter = now;
            char word[8];
            copy_word(word, 'G', w.value);
            set_hazard(Hazard::CutterComp, line, word);
            break;
        }
        case 430: case 440:
            length = now;
            // Without an H in this block the one from an earlier block applies, which is why
            // last_h is updated only after this loop.
            if (h_word) length_h.assign(h_word->value, line);
            else length_h = last_h;
            break;
        case 490: length = now; break;
        case 540: case 550: case 560: case 570: case 580: case 590: case 591: case 592: case 593:
            offset = now;
            // The P belongs to G54.1, so choosing another offset drops it. A G54.1 without P
            // leaves offset_p as it was.
            offset_p = Text{};
            break;
        case 541:
            offset = now;
            if (p_word) offset_p.assign(p_word->value, line);
            break;
        case 960: case 970: spindle_mode = now; break;
        default:
            if (is_cycle(g)) {
                motion = now;
                char word[8];
                copy_word(word, 'G', w.value);
                set_hazard(Hazard::CannedCycle, line, word);
            }
            break;
        }
    }
    if (h_word) last_h.assign(h_word->value, line);

    // Tool, spindle, coolant, feed.
    if (t_word) selected.assign(t_word->value, line);
    if (m06) {
        any_m06 = true;
        if (selected.set()) {
            tool = selected;
            tool_change_line = line;
            selected = Text{};
        } else if (!hazard[size_t(Hazard::ToolChange)]) {
            set_hazard(Hazard::ToolChange, line, "M06");
        }
    }
    for (size_t i = 0; i < b.count; ++i) {
        const Word& w = b.words[i];
        switch (w.letter) {
        case 'S':
            // g50 comes from the first pass, so S is a limit even when it is written before the
            // G50.
            if (g50) spindle_limit.assign(w.value, line);
            else speed.assign(w.value, line);
            break;
        case 'F': feed.assign(w.value, line); break;
        case 'M': {
            int m = g_code_of(w.value);
            if (m == 30 || m == 40 || m == 50) spindle = Code{m, line};
            if (m == 70) { mist = true; mist_line = line; }
            if (m == 80) { flood = true; flood_line = line; }
            if (m == 90) { mist = flood = false; coolant_off_line = line; }
            break;
        }
        default: break;
        }
    }

    // The position.
    if (g50 && axes == Axes::Move) {
        for (size_t i = 0; i < b.count; ++i)
            if (axis_of(b.words[i].letter) || b.words[i].letter == 'U' || b.words[i].letter == 'W') axes = Axes::Set;
    }
    if (axes != Axes::Ignore) {
        bool incremental = distance.code == 910;
        // Read after the modal groups, so the Z in a G81 block is already a depth, and the Z in a
        // G80 block is a move again.
        bool cycle = hazard[size_t(Hazard::CannedCycle)] != 0;
        for (size_t i = 0; i < b.count; ++i) {
            const Word& w = b.words[i];
            std::optional<AxisName> named = axis_of(w.letter);
            if (!named) {
                // Steps that this reading doesn't follow.
                std::optional<AxisName> along = stepped_axis(w.letter);
                // Unlike lose_axis(), this notes the axis as lost at once, since the step itself
                // isn't added. An absolute word for the axis makes it known again.
                if (along && axes == Axes::Move && !cycle) {
                    at(*along).known = false;
                    if (at(*along).lost_line == 0) at(*along).lost_line = line;
                }
                continue;
            }
            AxisName ax = *named;
            switch (axes) {
            case Axes::Lose: lose_axis(ax); break;
            // Such words name the present position, so they are taken as absolute even under G91.
            case Axes::Set: move_axis(ax, w, line, false); break;
            case Axes::Move:
                if (cycle && ax == AxisName::Z) break;  // a cycle's Z is its depth
                move_axis(ax, w, line, incremental);
                break;
            case Axes::Ignore: break;
            }
        }
        note_z();
    }
    // The earliest line among the axes still lost, worked out anew for each block with words. With
    // X lost at 40 and Y at 52 it is 40, then 52 once X gets an absolute word. With none left it
    // is 0, which clears the hazard.
    uint64_t lost = 0;
    for (const Axis& a : axis)
        if (a.lost_line && (lost == 0 || a.lost_line < lost)) lost = a.lost_line;
    hazard[size_t(Hazard::Incremental)] = lost;
}

}  // namespace veltra::restart
