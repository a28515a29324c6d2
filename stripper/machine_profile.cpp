/*
 * Finds, reads and lists machine profiles. A name is looked up through an ordered list of
 * directories, and the file found goes through inih, which hands each pair to on_pair and on to
 * take_key, where the value is checked and stored. A Reading carries the half-built profile and
 * the first fault through those calls. The caller's profile is replaced only when the whole file
 * was good, and faults come back as text, never as exceptions of their own.
 */
#include "stripper/machine_profile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <ini.h>
#include <set>
#include <strings.h>
#include <sys/stat.h>

#include "stripper/settings.h"

namespace veltra {

namespace {

constexpr unsigned COUNT_MAX = 10000;
constexpr unsigned DELAY_MAX_MS = 10000;

// Takes decimal digits only, so signs, blanks and "0x" are refused. Nine digits at most keep the
// number within a 32-bit unsigned before the range check. value is untouched on failure.
bool parse_unsigned(const std::string& text, unsigned max, unsigned& value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9) return false;
    unsigned long v = std::strtoul(text.c_str(), nullptr, 10);
    if (v > max) return false;
    value = unsigned(v);
    return true;
}

// "0x13", "19" or one character.
bool parse_byte(const std::string& text, unsigned char& byte) {
    // One character that is no digit stands for itself: "A" gives 65. "7" goes on to the number
    // reading and gives 7, not the character's code.
    if (text.size() == 1 && !(text[0] >= '0' && text[0] <= '9')) {
        byte = static_cast<unsigned char>(text[0]);
        return true;
    }
    char* end = nullptr;
    errno = 0;
    // Base 0 takes the base from the prefix: "0x13" and "19" both give 19, while "010" is octal
    // and gives 8.
    unsigned long v = std::strtoul(text.c_str(), &end, 0);
    if (text.empty() || *end != '\0' || errno || v > 255) return false;
    byte = static_cast<unsigned char>(v);
    return true;
}

// "COUNT" or "COUNT BYTE".
bool parse_run(const std::string& text, unsigned& count, unsigned char& byte) {
    // With no blank, substr takes the whole text as the count. "50 0x13" gives count 50 and byte
    // 19. inih trims trailing blanks from a value, so a blank found here has the byte's text after
    // it.
    size_t blank = text.find_first_of(" \t");
    std::string n = text.substr(0, blank);
    // A count alone means a run of zero bytes. byte is set before the count is checked, so a
    // refusal can leave it changed.
    byte = 0;
    if (blank != std::string::npos) {
        std::string b = text.substr(text.find_first_not_of(" \t", blank));
        if (!parse_byte(b, byte)) return false;
    }
    return parse_unsigned(n, COUNT_MAX, count);
}

bool parse_yes_no(const std::string& text, bool& value) {
    if (strcasecmp(text.c_str(), "yes") == 0) value = true;
    else if (strcasecmp(text.c_str(), "no") == 0) value = false;
    else return false;
    return true;
}

// What on_pair needs between calls, passed through inih's user pointer. The profile belongs to
// machine_profile_read and must outlive the parse.
struct Reading {
    MachineProfile* profile;
    std::string error;  // the first fault, without its place
    std::set<std::string> seen;
};

// One key of the profile; a non-empty return is what is wrong with it.
std::string take_key(MachineProfile& p, const std::string& key, const std::string& value) {
    auto bad = [&](const char* expected) { return "bad value '" + value + "' for " + key + " (" + expected + ")"; };
    if (key == "device") {
        if (value.empty()) return bad("a tty path or a network form");
        p.device = value;
    } else if (key == "stty") {
        p.stty = value;
    } else if (key == "flow") {
        // Line is a flow the program knows but no value for a profile; leaving the key out keeps
        // flow unset.
        SerialFlow flow = flow_from_text(value.c_str());
        if (flow == SerialFlow::Invalid || flow == SerialFlow::Line) return bad("xonxoff, rtscts or none");
        p.flow = flow;
    } else if (key == "end_of_block") {
        if (strcasecmp(value.c_str(), "crlf") == 0) p.wire.end_of_block = WireFormat::EndOfBlock::CrLf;
        else if (strcasecmp(value.c_str(), "lf") == 0) p.wire.end_of_block = WireFormat::EndOfBlock::Lf;
        else if (strcasecmp(value.c_str(), "cr") == 0) p.wire.end_of_block = WireFormat::EndOfBlock::Cr;
        else return bad("crlf, lf or cr");
    } else if (key == "leader") {
        if (!parse_run(value, p.wire.leader_count, p.wire.leader_byte)) return bad("a count up to 10000, and a byte");
    } else if (key == "trailer") {
        if (!parse_run(value, p.wire.trailer_count, p.wire.trailer_byte)) return bad("a count up to 10000, and a byte");
    } else if (key == "char_delay_ms") {
        if (!parse_unsigned(value, DELAY_MAX_MS, p.wire.char_delay_ms)) return bad("milliseconds up to 10000");
    } else if (key == "line_delay_ms") {
        if (!parse_unsigned(value, DELAY_MAX_MS, p.wire.line_delay_ms)) return bad("milliseconds up to 10000");
    } else if (key == "strip_parens") {
        if (!parse_yes_no(value, p.wire.strip_parens)) return bad("yes or no");
    } else if (key == "upper_case") {
        if (!parse_yes_no(value, p.wire.upper_case)) return bad("yes or no");
    } else if (key == "receive_dir") {
        if (value.empty()) return bad("a directory");
        // Ends in a slash either way, "/srv/in" becoming "/srv/in/", so a file name can be put
        // straight after it.
        p.receive_dir = value.back() == '/' ? value : value + "/";
    } else if (key == "receive_idle") {
        double seconds = 0;
        if (!idle_from_text(value.c_str(), seconds)) return bad("seconds from 0 to 86400, or none");
        p.receive_idle = seconds;
    } else if (key == "receive_name") {
        if (strcasecmp(value.c_str(), "onumber") == 0) p.receive_naming = ReceiveNaming::ONumber;
        else if (strcasecmp(value.c_str(), "time") == 0) p.receive_naming = ReceiveNaming::Time;
        else return bad("onumber or time");
    } else if (key == "log") {
        p.log = value;
    } else if (key == "restart_retract") {
        // Added, not replaced: inih hands over a continuation line as another call with the same
        // key, and the blocks must keep the file's order.
        p.restart_retract.push_back(value);
    } else {
        return "unknown key '" + key + "'";
    }
    return "";
}

int on_pair(void* user, const char* section, const char* name, const char* value) {
    Reading& r = *static_cast<Reading*>(user);
    std::string why;
    // inih gives an empty section name until a section's head has been read, so keys above it pass
    // and those below are refused.
    if (section && *section) {
        why = "sections are not used ('[" + std::string(section) + "]')";
    } else if (!name) {
        return 1;  // a section's own line
    } else {
        std::string key = name;
        // A key once; only restart_retract takes more lines.
        if (key != "restart_retract" && !r.seen.insert(key).second) why = "key '" + key + "' given twice";
        else why = take_key(*r.profile, key, value ? value : "");
    }
    if (why.empty()) return 1;
    // Only the first refusal's text is kept. inih can go on to later lines after a refusal but
    // returns the first bad line's number, which a later text would not fit.
    if (r.error.empty()) r.error = why;
    return 0;
}

std::string flow_name(SerialFlow flow) {
    switch (flow) {
    case SerialFlow::XonXoff: return "xonxoff";
    case SerialFlow::RtsCts: return "rtscts";
    case SerialFlow::None: return "none";
    case SerialFlow::Line:
    case SerialFlow::Invalid: break;
    }
    return "line";
}

}  // namespace

// HOME counts only when XDG_CONFIG_HOME is null or empty. With HOME=/home/op alone the order is
// /home/op/.config/veltra/machines, then /etc/veltra/machines.
std::vector<std::string> machine_profile_dirs(const char* xdg_config_home, const char* home) {
    std::vector<std::string> dirs;
    if (xdg_config_home && *xdg_config_home) dirs.push_back(std::string(xdg_config_home) + "/veltra/machines");
    else if (home && *home) dirs.push_back(std::string(home) + "/.config/veltra/machines");
    dirs.push_back("/etc/veltra/machines");
    return dirs;
}

bool machine_profile_read(const std::string& path, MachineProfile& profile, std::string& error) {
    FILE* f = std::fopen(path.c_str(), "re");
    if (!f) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    // Filled apart from the caller's profile, so that a fault halfway leaves that one as it was.
    MachineProfile read;
    read.path = path;
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so a bare file name is taken
    // whole. The five characters cut next are ".conf": "mill.conf" gives "mill".
    std::string base = path.substr(path.rfind('/') + 1);
    read.name = base.size() > 5 ? base.substr(0, base.size() - 5) : base;
    Reading r{&read, "", {}};
    int line = ini_parse_file(f, on_pair, &r);
    std::fclose(f);
    if (line != 0) {
        // inih gives the line of the first fault: a handler's refusal or a line it
        // can't parse (-1: no memory).
        error = path + ":" + std::to_string(line < 0 ? 0 : line) + ": " + (r.error.empty() ? "not a key = value line" : r.error);
        return false;
    }
    profile = std::move(read);
    return true;
}

bool machine_profile_load(const std::string& name, const std::vector<std::string>& dirs, MachineProfile& profile,
                          std::string& error) {
    // A slash would lead out of the directories searched, and a leading dot covers ".." and the
    // hidden files that the list leaves out too.
    if (name.empty() || name.find('/') != std::string::npos || name[0] == '.') {
        error = "'" + name + "' is no machine profile's name";
        return false;
    }
    std::string looked;
    for (const std::string& dir : dirs) {
        std::string path = dir + "/" + name + ".conf";
        struct stat st;
        // The first directory that has the file decides. If that file is faulty its error is
        // returned, and later directories are not tried.
        if (stat(path.c_str(), &st) == 0) return machine_profile_read(path, profile, error);
        looked += (looked.empty() ? "" : ", ") + dir;
    }
    error = "no machine profile '" + name + "' (looked in " + looked + ")";
    return false;
}

std::vector<std::string> machine_profile_list(const std::vector<std::string>& dirs, std::vector<std::string>& errors) {
    std::vector<std::string> lines;
    std::set<std::string> names;
    for (const std::string& dir : dirs) {
        DIR* d = opendir(dir.c_str());
        // A directory that can't be opened is passed over without an error, as a user need not
        // have one.
        if (!d) continue;
        std::vector<std::string> found;
        while (dirent* e = readdir(d)) {
            std::string file = e->d_name;
            if (file.size() > 5 && file[0] != '.' && file.compare(file.size() - 5, 5, ".conf") == 0) found.push_back(file);
        }
        closedir(d);
        // readdir gives no fixed order. Sorting within each directory keeps the user's profiles
        // ahead of the system's.
        std::sort(found.begin(), found.end());
        for (const std::string& file : found) {
            std::string name = file.substr(0, file.size() - 5);
            // The name is taken before the file is read, so a faulty profile still hides a later
            // one of that name, just as in machine_profile_load.
            if (!names.insert(name).second) continue;  // the user's own hides the system's
            MachineProfile p;
            std::string error;
            if (!machine_profile_read(dir + "/" + file, p, error)) {
                errors.push_back(error);
                continue;
            }
            std::string settings = p.stty.value_or("");
            // stty "9600" with xonxoff shows as "9600, flow xonxoff"; without stty it is "flow
            // xonxoff".
            if (p.flow) settings += (settings.empty() ? "flow " : ", flow ") + flow_name(*p.flow);
            lines.push_back(name + "\t" + p.device.value_or("-") + "\t" + settings);
        }
    }
    return lines;
}

}  // namespace veltra
