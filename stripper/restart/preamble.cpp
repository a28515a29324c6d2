// The preamble from the modal state.
#include "stripper/restart/preamble.h"

#include <algorithm>
#include <cstdio>

namespace veltra::restart {

namespace {

class Lines {
public:
    explicit Lines(std::vector<PreambleLine>& out) : out_(out) {}
    // Starts a line; words are added to the last one.
    void begin() { out_.push_back({}); }
    void word(std::string_view text, uint64_t line) {
        PreambleLine& l = out_.back();
        if (!l.text.empty()) l.text += ' ';
        l.text += text;
        if (line && std::find(l.lines.begin(), l.lines.end(), line) == l.lines.end()) l.lines.push_back(line);
    }
    void word(char letter, const Text& value) { word(std::string(1, letter) + std::string(value.view()), value.line); }
    void code(const Code& c) { word(g_text(c.code), c.line); }
    void line_of(const Code& c) {
        if (!c.set()) return;
        begin();
        code(c);
    }
    void drop_empty() {
        if (!out_.empty() && out_.back().text.empty()) out_.pop_back();
    }

private:
    std::vector<PreambleLine>& out_;
};

std::string m_text(int code) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "M%02d", code / 10);
    return buf;
}

}  // namespace

std::string g_text(int code) {
    char buf[16];
    if (code % 10) std::snprintf(buf, sizeof buf, "G%02d.%d", code / 10, code % 10);
    else std::snprintf(buf, sizeof buf, "G%02d", code / 10);
    return buf;
}

std::string annotated(const PreambleLine& line) {
    std::string s = line.text;
    if (line.lines.empty()) return s + " (profile)";
    std::vector<uint64_t> sorted = line.lines;
    std::sort(sorted.begin(), sorted.end());
    s += sorted.size() == 1 ? " (line " : " (lines ";
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i) s += ", ";
        s += std::to_string(sorted[i]);
    }
    return s + ")";
}

std::vector<PreambleLine> build_preamble(const ModalState& s, const std::vector<std::string>& retract) {
    std::vector<PreambleLine> out;
    Lines l(out);
    l.line_of(s.units);
    l.line_of(s.plane);
    l.line_of(s.distance);
    l.line_of(s.arc_distance);
    l.line_of(s.feed_mode);
    if (s.offset.set()) {
        l.begin();
        l.code(s.offset);
        if (s.offset.code == 541 && s.offset_p.set()) l.word('P', s.offset_p);
    }
    // The tool: the one the last M06 loaded, and a T selected since for the next M06.
    // A program without M06 (a turret) indexes its tools with T alone.
    if (s.tool.set()) {
        l.begin();
        l.word('T', s.tool);
        l.word("M06", s.tool_change_line);
    }
    if (s.selected.set()) {
        l.begin();
        l.word('T', s.selected);
    }
    if (s.length.set()) {
        l.begin();
        l.code(s.length);
        if (s.length.code != 490 && s.length_h.set()) l.word('H', s.length_h);
    }
    if (s.spindle_limit.set()) {
        l.begin();
        l.word("G50", s.spindle_limit.line);
        l.word('S', s.spindle_limit);
    }
    l.line_of(s.spindle_mode);
    if (s.speed.set() || s.spindle.set()) {
        l.begin();
        if (s.speed.set() && s.spindle.code != 50) l.word('S', s.speed);
        if (s.spindle.set()) l.word(m_text(s.spindle.code), s.spindle.line);
        l.drop_empty();
    }
    if (s.mist || s.flood) {
        l.begin();
        if (s.mist) l.word("M07", s.mist_line);
        if (s.flood) l.word("M08", s.flood_line);
    } else if (s.coolant_off_line) {
        l.begin();
        l.word("M09", s.coolant_off_line);
    }

    // The retract and the approach, always in absolute coordinates: a G91 program, or
    // the profile's lines that may leave any mode, get G90 on the first move and their
    // G91 back at the end.
    bool need_absolute = s.distance.code == 910 || !retract.empty();
    bool absolute_said = false;
    int last_motion = -1;  // the motion code the approach leaves, -1: none
    auto move = [&](int g) {
        l.begin();
        if (need_absolute && !absolute_said) {
            l.word("G90", 0);
            absolute_said = true;
        }
        l.word(g_text(g), 0);
        last_motion = g;
    };
    if (!retract.empty()) {
        for (const std::string& r : retract) {
            l.begin();
            l.word(r, 0);
        }
    } else if (s.highest_z.set()) {
        move(0);
        l.word('Z', s.highest_z);
    }
    constexpr AxisName BESIDE_Z[] = {AxisName::X, AxisName::Y, AxisName::A, AxisName::B, AxisName::C};
    bool any_xy = false;
    for (AxisName ax : BESIDE_Z) any_xy = any_xy || s.at(ax).known;
    if (any_xy) {
        move(0);
        for (AxisName ax : BESIDE_Z)
            if (s.at(ax).known) l.word(letter_of(ax), s.at(ax).text);
    }
    if (s.at(AxisName::Z).known) {
        // The program reached its depth at its feed; before any feed, by rapids only.
        move(s.feed.set() ? 10 : 0);
        l.word('Z', s.at(AxisName::Z).text);
        if (s.feed.set()) l.word('F', s.feed);
    } else if (s.feed.set()) {
        l.begin();
        l.word('F', s.feed);
    }
    // A block without a motion code goes on in the program's motion mode (a canned
    // cycle's is never restated: it needs its words).
    bool plain_motion = s.motion.code == 0 || s.motion.code == 10 || s.motion.code == 20 ||
                        s.motion.code == 30 || s.motion.code == 800;
    if (s.motion.set() && plain_motion && last_motion != s.motion.code) l.line_of(s.motion);
    if (s.distance.code == 910 && absolute_said) l.line_of(s.distance);
    return out;
}

}  // namespace veltra::restart
