// A machine profile: one control's line and habits in an INI file NAME.conf
// (`key = value`, `#` comment lines), read with inih. Found in the user's
// $XDG_CONFIG_HOME/veltra/machines/ (default ~/.config/veltra/machines/), then in
// /etc/veltra/machines/. Every key is checked before a byte goes: an unknown key or a
// bad value is refused as "FILE:LINE: what".
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "pc/devices/line_io.h"
#include "stripper/receive_store.h"

namespace veltra {

// How a program goes on the wire for one control (all off: the target's bytes).
struct WireFormat {
    enum class EndOfBlock { CrLf, Lf, Cr };
    EndOfBlock end_of_block = EndOfBlock::CrLf;  // what the target's CR LF becomes
    unsigned leader_count = 0, trailer_count = 0;  // bytes before the first and after the last '%'
    unsigned char leader_byte = 0, trailer_byte = 0;
    unsigned char_delay_ms = 0, line_delay_ms = 0;  // for controls without flow control
    bool strip_parens = false;  // ( ... ) comments dropped
    bool upper_case = false;
    bool plain() const {
        return end_of_block == EndOfBlock::CrLf && !leader_count && !trailer_count && !char_delay_ms &&
               !line_delay_ms && !strip_parens && !upper_case;
    }
};

struct MachineProfile {
    std::string name, path;
    std::optional<std::string> device, stty, log, receive_dir;
    std::optional<SerialFlow> flow;
    std::optional<double> receive_idle;
    std::optional<ReceiveNaming> receive_naming;
    WireFormat wire;
    std::vector<std::string> restart_retract;  // one block a line (continuation lines)
};

// Where profiles are looked for, first first: from XDG_CONFIG_HOME and HOME (either may
// be null or empty), then /etc.
std::vector<std::string> machine_profile_dirs(const char* xdg_config_home, const char* home);

// Reads one profile file. False with "FILE:LINE: what" (or why it can't be read).
bool machine_profile_read(const std::string& path, MachineProfile& profile, std::string& error);
// Finds and reads NAME's profile. False with the error, or that none was found.
bool machine_profile_load(const std::string& name, const std::vector<std::string>& dirs, MachineProfile& profile,
                          std::string& error);

// The profiles found, one a line: name, device and settings, tab-separated; a profile
// that can't be read is told in errors instead.
std::vector<std::string> machine_profile_list(const std::vector<std::string>& dirs, std::vector<std::string>& errors);

}  // namespace veltra
