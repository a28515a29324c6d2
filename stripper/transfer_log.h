// The transfer log (VELTRA_LOG): one line appended per send and per receive, written
// with one write() on an O_APPEND descriptor, so lines of parallel runs never mix.
// Fields, separated by tabs (names may hold blanks): the local start time in ISO 8601
// with its offset, "send" or "receive", the device, the file (both as absolute names
// where they are files), the bytes, the seconds, the result ("ok", "stopped: Esc",
// "stopped: SIGTERM" or "error: reason"), the machine profile (empty without one), and
// for a restarted send where it began ("from N48210").
#pragma once

class Runtime;
class Signals;
#include <cstdint>
#include <string>

namespace veltra {

struct TransferRecord {
    const char* direction = "send";
    std::string device, file;
    uint64_t bytes = 0;
    int64_t started_ms = 0, ended_ms = 0;  // clock times
    std::string result;
    std::string machine;  // the profile's name; empty: none
    std::string restart;  // a restarted send: "from N48210", "from line 2917 forced"; empty: none
};

// The result of a transfer that a signal ended ("stopped: SIGINT").
std::string transfer_result_signal(const Signals& signals);

// The line for a record, its line end included.
std::string transfer_log_line(const TransferRecord& record);

// Appends the record's line to the log at path (nothing when path is null or empty).
// A log that can't be written gives one warning line on standard error when the
// program ends (transfer_log_say_warning); the run's status is not changed.
void transfer_log_append(Runtime& rt, const char* path, const TransferRecord& record);
// Writes that warning, if there is one, once; one of the lines said at the end.
void transfer_log_say_warning(Runtime& rt);

}  // namespace veltra
