/*
 * Turns the record of a transfer into one tab-separated line and appends it to the log, keeping a
 * failure as text to be said later. transfer_log_append has transfer_log_line build the line,
 * writes it and leaves an error in rt.veltra.log_warning; transfer_log_say_warning prints that
 * text and clears it. A later failed append replaces the text of an earlier one.
 */
#include "stripper/transfer_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "pc/process/io.h"
#include "pc/process/signals.h"
#include "pc/term/console.h"
#include "screen/runtime.h"

namespace veltra {

namespace {

std::string iso_time(int64_t ms) {
    time_t t = time_t(ms / 1000);
    struct tm local {};
    localtime_r(&t, &local);
    char text[40];
    size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    // strftime gives 0 when the text doesn't fit; out is then empty and the size test below keeps
    // the insert in range.
    std::string out(text, n);
    // +hhmm as +hh:mm, the offset form that goes with the extended date and time.
    if (out.size() >= 5) out.insert(out.size() - 2, ":");
    return out;
}

// A relative name as the absolute one it meant here; a network device stays as it is.
std::string absolute_name(const std::string& name, bool only_if_there) {
    if (name.empty() || name[0] == '/') return name;
    struct stat st;
    if (only_if_there && stat(name.c_str(), &st) != 0) return name;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return name;
    std::string dir = cwd;
    // In the root directory getcwd already ends in '/'.
    if (dir.back() != '/') dir += '/';
    // In /work, "./a.274" becomes "/work/a.274"; a leading "../" stays in the result.
    return dir + (name.rfind("./", 0) == 0 ? name.substr(2) : name);
}

}  // namespace

std::string transfer_result_signal(const Signals& signals) {
    int sig = signals.ending();
    // sigabbrev_np gives "TERM" without the SIG, and null for a number it doesn't know.
    const char* name = sig ? sigabbrev_np(sig) : nullptr;
    return name ? "stopped: SIG" + std::string(name) : "stopped: signal";
}

std::string transfer_log_line(const TransferRecord& record) {
    char seconds[32];
    // The clock may be set back during a transfer; the duration is then 0, not negative.
    int64_t ms = record.ended_ms > record.started_ms ? record.ended_ms - record.started_ms : 0;
    // 12045 ms gives "12.045".
    std::snprintf(seconds, sizeof seconds, "%lld.%03lld", (long long)(ms / 1000), (long long)(ms % 1000));
    std::string line = iso_time(record.started_ms);
    std::vector<std::string> fields = {record.direction, absolute_name(record.device, true),
                                       absolute_name(record.file, false), std::to_string(record.bytes),
                                       seconds, record.result, record.machine};
    // Last and optional, so the fields before it keep their positions.
    if (!record.restart.empty()) fields.push_back(record.restart);
    for (const std::string& field : fields) {
        line += '\t';
        // A tab or line end inside a name would break the line's fields.
        for (char c : field) line += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
    }
    line += '\n';
    return line;
}

void transfer_log_append(Runtime& rt, const char* path, const TransferRecord& record) {
    if (!path || !*path) return;
    std::string line = transfer_log_line(record);
    Result<int> fd = io_open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY, 0666, IoAfterOpen::NonBlocking);
    int err = fd.error();
    if (fd) {
        err = io_write_all(rt.signals, *fd, line.data(), line.size()).error();
        // A close error counts only when the write succeeded, so the first cause is the one
        // reported.
        if (::close(*fd) != 0 && err == 0) err = errno;
    }
    if (err == 0) return;
    rt.veltra.log_warning = "veltra: the transfer log " + std::string(path) + " could not be written: " + std::strerror(err) + "\n";
}

void transfer_log_say_warning(Runtime& rt) {
    if (rt.veltra.log_warning.empty()) return;
    rt.console.puts(2, rt.veltra.log_warning.c_str());
    rt.veltra.log_warning.clear();
}

}  // namespace veltra
