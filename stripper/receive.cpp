// veltra --receive FILE: a program that the control punches out, from the serial line
// into a new file, bytes exactly as they came. Leader bytes (NUL, DEL) before the
// first other byte are dropped; the program ends at its second '%', at a Ctrl-Z or
// EOT (neither stored), when the line has been quiet for VELTRA_IDLE seconds after the
// first byte, when the line closes, or at Esc. The main window shows the line, the
// file, the bytes and the time; the outcome is one line on standard error.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "pc/devices/serial.h"
#include "pc/dos/clock.h"
#include "pc/process/io.h"
#include "pc/term/cp437.h"
#include "pc/term/display.h"
#include "screen/exit.h"
#include "screen/screen.h"
#include "stripper/transfer_log.h"
#include "stripper/veltra.h"

namespace {

const char msg_receiving_from[] = "Receiving from . . . . . . . . . . ";
const char msg_into_file[] = "Into file  . . . . . . . . . . . . ";
const char msg_waiting[] = "   Waiting for the program from the machine.  Esc stops.  ";

constexpr unsigned char NUL = 0x00, DEL = 0x7F, EOT = 0x04, CTRL_Z = 0x1A;
constexpr int REDRAW_MS = 250;

enum class ReceiveEnd { complete, end_byte, quiet, line_closed, stopped, failed };

struct Reception {
    uint64_t bytes = 0;      // stored in the file
    unsigned percents = 0;   // '%' among them
    bool started = false;    // a byte other than leader came
    int64_t last_byte_ms = -1;
};

// The outcome as the user reads it, and as the log records it.
const char* outcome_text(ReceiveEnd end) {
    switch (end) {
    case ReceiveEnd::complete: return "a complete program";
    case ReceiveEnd::end_byte: return "the machine ended it before the closing %";
    case ReceiveEnd::quiet: return "the line went quiet before the closing %";
    case ReceiveEnd::line_closed: return "the line closed before the closing %";
    case ReceiveEnd::stopped: return "stopped by Esc";
    case ReceiveEnd::failed: break;
    }
    return "the line failed";
}

void write_row(int row, int col, const std::string& text) {
    if (!display_active()) return;
    write_main_at(row, col, text.c_str());
    display_present();
}

void show_count(const Reception& got, int64_t started_ms) {
    int64_t s = (clock_now_ms() - started_ms) / 1000;
    char text[80];
    std::snprintf(text, sizeof text, "Received %llu bytes   %lld:%02lld", (unsigned long long)got.bytes,
                  (long long)(s / 60), (long long)(s % 60));
    std::string row = text;
    row.resize(60, ' ');
    write_row(21, 9, row);
}

[[noreturn]] void finish(const Settings& settings, ReceiveEnd end, const Reception& got, int64_t started_ms,
                         const std::string& reason) {
    serial_close();
    const std::string why = reason.empty() ? outcome_text(end) : reason;
    TransferRecord record;
    record.direction = "receive";
    record.device = settings.line.path;
    record.file = settings.receive_name;
    record.bytes = got.bytes;
    record.started_ms = started_ms;
    record.ended_ms = clock_now_ms();
    record.result = end == ReceiveEnd::complete ? "ok"
                    : end == ReceiveEnd::stopped ? "stopped"
                                                 : "error: " + why;
    transfer_log_append(settings.log_path.c_str(), record);

    VeltraStatus status = end == ReceiveEnd::complete ? VeltraStatus::Done : VeltraStatus::Failed;
    std::string line = "veltra: received " + std::to_string(got.bytes) + " bytes from " + settings.line.path +
                       " into " + settings.receive_name + ": " + why + "\n";
    if (display_active()) {
        std::string row = std::string("   ") + outcome_text(end);
        row.resize(60, ' ');
        write_row(20, 9, row);
        if (status != VeltraStatus::Done) write_row(20, 9, "\a");
        delay_seconds(2);
    }
    exit_with_message(status, 2, line.c_str());
}

// The bytes of one read: leader dropped, the end found; what is kept goes to the file.
bool take(int fd, const char* bytes, size_t n, Reception& got, ReceiveEnd& end, int& error) {
    size_t keep_from = 0, i = 0;
    bool ended = false;
    for (; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (!got.started) {
            if (c == NUL || c == DEL) {
                keep_from = i + 1;
                continue;
            }
            got.started = true;
        }
        if (c == EOT || c == CTRL_Z) {
            end = ReceiveEnd::end_byte;
            ended = true;
            break;
        }
        if (c == '%' && ++got.percents == 2) {
            end = ReceiveEnd::complete;
            ended = true;
            ++i;  // the closing '%' is the program's
            break;
        }
    }
    size_t keep = i > keep_from ? i - keep_from : 0;
    if (keep) {
        error = io_write_all(fd, bytes + keep_from, keep);
        if (error) {
            end = ReceiveEnd::failed;
            return true;
        }
        got.bytes += keep;
    }
    return ended;
}

}  // namespace

void run_receive(const Settings& settings) {
    const std::string& name = settings.receive_name;
    int64_t started_ms = clock_now_ms();
    Reception got;
    if (!settings.idle_valid) {
        exit_with_message(VeltraStatus::Failed, 2, "veltra: VELTRA_IDLE must be a number of seconds from 0 to 86400, or none.\n");
    }
    if (display_active()) {
        write_main_at(7, 11, msg_receiving_from);
        wn_locate(main_window, 7, 45);
        wn_printf(main_window, "%.32s", cp437_from_utf8(settings.line.path.c_str()).c_str());
        write_main_at(8, 11, msg_into_file);
        wn_locate(main_window, 8, 45);
        wn_printf(main_window, "%.32s", cp437_from_utf8(name.c_str()).c_str());
        write_row(20, 9, msg_waiting);
    }
    // A file that exists is never overwritten, nor one reached through a link.
    int fd = io_open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY, 0666, IoAfterOpen::blocking);
    if (fd < 0) {
        int err = errno;
        finish(settings, ReceiveEnd::failed, got, started_ms,
               err == EEXIST ? "the file exists and is kept" : std::strerror(err));
    }
    serial_configure(settings.line, nullptr);
    if (!serial_open_for_receive()) {
        ::close(fd);
        std::string why = !serial_stty_message().empty() ? serial_stty_message()
                          : settings.line.flow == SerialFlow::invalid
                              ? std::string("VELTRA_FLOW must be xonxoff, rtscts or none")
                              : std::strerror(serial_error());
        finish(settings, ReceiveEnd::failed, got, started_ms, "cannot open the line: " + why);
    }

    int64_t idle_ms = int64_t(settings.idle_seconds * 1000);
    int64_t drawn_ms = -1;
    ReceiveEnd end = ReceiveEnd::failed;
    int error = 0;
    char buffer[4096];
    for (;;) {
        int64_t now = clock_now_ms();
        if (drawn_ms < 0 || now - drawn_ms >= REDRAW_MS) {
            show_count(got, started_ms);
            drawn_ms = now;
        }
        int timeout = REDRAW_MS;
        if (got.started && idle_ms > 0) {
            int64_t left = idle_ms - (now - got.last_byte_ms);
            if (left <= 0) {
                end = ReceiveEnd::quiet;
                break;
            }
            if (left < timeout) timeout = int(left);
        }
        size_t n = 0;
        SerialRead r = serial_read(buffer, sizeof buffer, timeout, &n);
        if (r == SerialRead::quiet) continue;
        if (r == SerialRead::stopped) {
            end = ReceiveEnd::stopped;
            break;
        }
        if (r == SerialRead::ended) {
            end = ReceiveEnd::line_closed;
            break;
        }
        if (r == SerialRead::failed) {
            error = serial_error();
            break;
        }
        if (take(fd, buffer, n, got, end, error)) break;
        if (got.started) got.last_byte_ms = clock_now_ms();
    }
    show_count(got, started_ms);
    std::string reason = error ? std::strerror(error) : "";
    if (::close(fd) != 0 && end != ReceiveEnd::failed) {
        reason = std::strerror(errno);
        end = ReceiveEnd::failed;
    }
    finish(settings, end, got, started_ms, reason);
}
