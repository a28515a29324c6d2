// The run's settings that come from the environment: the serial line, the transfer
// log and how long a receive waits on a quiet line. The one reader of veltra's
// variables; the layers below take what is read here as parameters.
#include <cmath>
#include <cstdlib>
#include <strings.h>

#include "pc/input/keys.h"
#include "pc/process/tty.h"
#include "stripper/machine_profile.h"
#include "stripper/settings.h"
#include "screen/runtime.h"

namespace veltra {

namespace {

constexpr int STOP_KEY = key_char::ESC;  // the key that stops a transfer

const char* variable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

}  // namespace

SerialFlow flow_from_text(const char* text) {
    if (!text || !*text) return SerialFlow::Line;
    if (strcasecmp(text, "xonxoff") == 0) return SerialFlow::XonXoff;
    if (strcasecmp(text, "rtscts") == 0) return SerialFlow::RtsCts;
    if (strcasecmp(text, "none") == 0) return SerialFlow::None;
    return SerialFlow::Invalid;
}

bool idle_from_text(const char* text, double& seconds) {
    if (strcasecmp(text, "none") == 0) {
        seconds = 0;
        return true;
    }
    char* end = nullptr;
    double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value) || value < 0 || value > IDLE_SECONDS_MAX) return false;
    seconds = value;
    return true;
}

std::vector<std::string> machine_dirs_from_environment() {
    return machine_profile_dirs(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

// The profile's values; the environment's and the switches' come after and win.
void apply_profile(Settings& settings, const MachineProfile& p) {
    if (p.device) settings.line.path = *p.device;
    if (p.stty) settings.line.stty = *p.stty;
    if (p.flow) settings.line.flow = *p.flow;
    if (p.log) settings.log_path = *p.log;
    if (p.receive_idle) settings.idle_seconds = *p.receive_idle;
    if (p.receive_naming) settings.receive_naming = *p.receive_naming;
    if (settings.receive && settings.receive_name.empty() && p.receive_dir) settings.receive_name = *p.receive_dir;
    settings.wire = p.wire;
    settings.restart.retract = p.restart_retract;
}

std::string read_environment(Runtime& rt, Settings& settings) {
    SerialSettings& line = settings.line;
    line.stop_key = STOP_KEY;
    if (settings.machine.empty())
        if (const char* machine = variable("VELTRA_MACHINE")) settings.machine = machine;
    if (!settings.machine.empty()) {
        std::string error;
        if (!machine_profile_load(settings.machine, machine_dirs_from_environment(), settings.profile, error))
            return error;
        apply_profile(settings, settings.profile);
    }
    if (const char* aux = variable("VELTRA_AUX")) line.path = aux;
    if (const char* stty = std::getenv("VELTRA_STTY")) line.stty = stty;
    // An empty VELTRA_FLOW is no value: the profile's flow (or the line's own) holds.
    if (const char* flow = variable("VELTRA_FLOW")) line.flow = flow_from_text(flow);
    if (const char* log = std::getenv("VELTRA_LOG")) settings.log_path = log;
    if (const char* idle = variable("VELTRA_IDLE")) settings.idle_valid = idle_from_text(idle, settings.idle_seconds);
    if (const char* prn = variable("VELTRA_PRN")) settings.printer.path = prn;
    settings.printer.stop_key = STOP_KEY;
    // Without a terminal no key can stop a print command: one that stays silent this
    // long is ended instead.
    unsigned timeout = PRINT_TIMEOUT_SECONDS;
    if (const char* t = variable("VELTRA_PRINT_TIMEOUT")) {
        char* end = nullptr;
        unsigned long v = std::strtoul(t, &end, 10);
        if (*end != '\0' || v > 86400 || t[0] == '-') return "VELTRA_PRINT_TIMEOUT must be a number of seconds from 0 to 86400";
        timeout = unsigned(v);
    }
    settings.printer.silence_ms = rt.tty.present() ? 0 : int(timeout) * 1000;
    return "";
}

}  // namespace veltra
