// The run's settings that come from the environment: the serial line, the transfer
// log and how long a receive waits on a quiet line.
#include <cmath>
#include <cstdlib>

#include "stripper/settings.h"

void read_environment(Settings& settings) {
    settings.line = serial_settings_from_env();
    const char* log = std::getenv("VELTRA_LOG");
    settings.log_path = log ? log : "";
    if (const char* idle = std::getenv("VELTRA_IDLE"); idle && *idle) {
        char* end = nullptr;
        double seconds = std::strtod(idle, &end);
        settings.idle_valid = *end == '\0' && std::isfinite(seconds) && seconds > 0;
        if (settings.idle_valid) settings.idle_seconds = seconds;
    }
}
