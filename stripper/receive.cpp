// veltra --receive FILE | DIR/ [--serve]: programs that the control punches out, from
// the serial line into files, bytes exactly as they came (stripper/receive_stream.h
// takes them apart, stripper/receive_store.h names and keeps them). Into a file: one
// program, ended at its second '%'. Into a directory: each program of the punching
// under its O number (or the time), until the line has been quiet for the idle time
// after one. With --serve: program after program until a signal. The main window shows
// the line, the file, the bytes and the time; each program kept (or not) is one line
// on standard error and in the transfer log.
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "pc/devices/device_wait.h"
#include "pc/devices/serial.h"
#include "pc/dos/clock.h"
#include "pc/process/lifecycle.h"
#include "pc/term/cp437.h"
#include "pc/term/display.h"
#include "screen/exit.h"
#include "screen/screen.h"
#include "stripper/receive_store.h"
#include "stripper/receive_stream.h"
#include "stripper/send_progress.h"
#include "stripper/transfer_log.h"
#include "stripper/veltra.h"

namespace veltra {

namespace {

const char msg_receiving_from[] = "Receiving from . . . . . . . . . . ";
const char msg_into_file[] = "Into file  . . . . . . . . . . . . ";
const char msg_waiting[] = "   Waiting for the program from the machine.  Esc stops.  ";

constexpr int REDRAW_MS = 250;
constexpr int REOPEN_MS = 1000;

enum class ReceiveEnd { Complete, EndByte, Quiet, LineClosed, Stopped, Failed };

// The outcome as the user reads it, and as the log records it.
const char* outcome_text(ReceiveEnd end) {
    switch (end) {
    case ReceiveEnd::Complete: return "a complete program";
    case ReceiveEnd::EndByte: return "the machine ended it before the closing %";
    case ReceiveEnd::Quiet: return "the line went quiet before the closing %";
    case ReceiveEnd::LineClosed: return "the line closed before the closing %";
    case ReceiveEnd::Stopped: return "stopped by Esc";
    case ReceiveEnd::Failed: break;
    }
    return "the line failed";
}

void write_row(Runtime& rt, int row, int col, const std::string& text) {
    if (!rt.display.active()) return;
    write_main_at(rt, row, col, text.c_str());
    rt.display.present();
}

void show_name(Runtime& rt, const std::string& name) {
    if (!rt.display.active()) return;
    wn_locate(rt.veltra.main_window, layout::TARGET_ROW, layout::VALUE_COL);
    std::string shown = cp437_from_utf8(name.c_str());
    shown.resize(layout::VALUE_WIDTH, ' ');
    wn_printf(rt.veltra.main_window, "%.*s", layout::VALUE_WIDTH, shown.c_str());
}

// The receive under way: what a program's end (or a signal's) keeps, says and logs.
struct Receiving : ReceiveStream::Keeper {
    explicit Receiving(Runtime& runtime) : rt(runtime) {}
    Runtime& rt;
    const Settings* settings = nullptr;
    ReceiveStore* store = nullptr;
    ReceiveStream* stream = nullptr;  // its line under way belongs to a program cut short
    int64_t started_ms = 0;  // the receive's, then each program's
    uint64_t total = 0;      // bytes kept in all
    unsigned whole_count = 0, cut_count = 0;

    Result<void> begin() override {
        started_ms = rt.clock.now_ms();
        Result<void> begun = store->begin(started_ms);
        if (begun) show_name(rt, store->planned_name());
        return begun;
    }
    Result<void> bytes(const char* data, size_t n) override {
        total += n;
        return store->write(data, n);
    }
    void onumber(const std::string& name) override {
        store->name_hint(name);
        show_name(rt, store->planned_name());
    }
    Result<void> whole() override {
        uint64_t n = store->bytes();
        Result<std::string> name = store->keep_whole();
        if (!name) return Errno(name.error());
        ++whole_count;
        tell(ReceiveEnd::Complete, n, *name, "");
        return {};
    }
    // A program given up: kept as a partial when a byte came.
    void cut(ReceiveEnd end, const std::string& reason, const std::string& result = "") {
        uint64_t n = store->bytes();
        bool had = store->open();
        std::string name = store->keep_partial();
        if (!had) return;
        ++cut_count;
        tell(end, n, name.empty() ? store->planned_name() : name, reason, result);
    }
    void tell(ReceiveEnd end, uint64_t n, const std::string& name, const std::string& reason,
              const std::string& result = "") {
        const std::string why = reason.empty() ? outcome_text(end) : reason;
        TransferRecord record;
        record.direction = "receive";
        record.device = settings->line.path;
        record.file = name;
        record.bytes = n;
        record.started_ms = started_ms;
        record.ended_ms = rt.clock.now_ms();
        record.machine = settings->machine;
        record.result = !result.empty()                  ? result
                        : end == ReceiveEnd::Complete ? "ok"
                        : end == ReceiveEnd::Stopped  ? "stopped: Esc"
                                                      : "error: " + why;
        transfer_log_append(rt, settings->log_path.c_str(), record);
        std::string kept = name.empty() ? ", nothing kept" : " into " + name;
        std::string line = "veltra: received " + std::to_string(n) + " bytes from " + settings->line.path +
                           kept + ": " + why + "\n";
        console_say(line);
    }
    void console_say(const std::string& line);
    // A signal ends the receive: the program under way is kept as a partial and logged.
    void interrupted() {
        if (!under_way) return;
        under_way = false;
        if (stream) stream->flush();
        cut(ReceiveEnd::Stopped, "ended by a signal", transfer_result_signal(rt.signals));
    }

    bool under_way = false;  // a signal's end keeps and logs what came
    std::string kept_lines;  // said at the end, once the terminal is the shell's again
};

void Receiving::console_say(const std::string& line) {
    // With a screen the lines wait for the end, when the terminal is the shell's again.
    if (rt.display.active()) kept_lines += line;
    else std::fputs(line.c_str(), stderr);
}

void show_count(Runtime& rt, uint64_t bytes, int64_t started_ms) {
    char text[80];
    std::snprintf(text, sizeof text, "Received %llu bytes   %s", (unsigned long long)bytes,
                  minutes_seconds((rt.clock.now_ms() - started_ms) / 1000).c_str());
    std::string row = text;
    row.resize(layout::PROMPT_WIDTH, ' ');
    write_row(rt, layout::PROMPT_BOTTOM, layout::PROMPT_COL, row);
}

[[noreturn]] void refuse(Runtime& rt, const Settings& settings, const std::string& name, const std::string& why) {
    TransferRecord record;
    record.direction = "receive";
    record.device = settings.line.path;
    record.file = name;
    record.started_ms = record.ended_ms = rt.clock.now_ms();
    record.machine = settings.machine;
    record.result = "error: " + why;
    transfer_log_append(rt, settings.log_path.c_str(), record);
    std::string line = "veltra: received 0 bytes from " + settings.line.path + " into " + name + ": " + why + "\n";
    exit_with_message(rt, VeltraStatus::Failed, 2, line.c_str());
}

bool is_directory(const std::string& name) {
    struct stat st;
    return stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void run_receive(Runtime& rt, const Settings& settings) {
    const std::string& name = settings.receive_name;
    if (name.empty())
        exit_with_message(rt, VeltraStatus::Failed, 2, "veltra: --receive needs a file or a directory (or a machine's receive_dir).\n");
    if (!settings.idle_valid)
        exit_with_message(rt, VeltraStatus::Failed, 2, "veltra: VELTRA_IDLE must be a number of seconds from 0 to 86400, or none.\n");
    bool library = name.back() == '/' || is_directory(name);
    if (library && !is_directory(name)) refuse(rt, settings, name, "no such directory");
    struct stat st;
    // A file that exists is never overwritten, nor one reached through a link.
    if (!library && lstat(name.c_str(), &st) == 0) refuse(rt, settings, name, "the file exists and is kept");

    if (rt.display.active()) {
        write_main_at(rt, layout::SOURCE_ROW, layout::LABEL_COL, msg_receiving_from);
        wn_locate(rt.veltra.main_window, layout::SOURCE_ROW, layout::VALUE_COL);
        wn_printf(rt.veltra.main_window, "%.*s", layout::VALUE_WIDTH, cp437_from_utf8(settings.line.path.c_str()).c_str());
        write_main_at(rt, layout::TARGET_ROW, layout::LABEL_COL, msg_into_file);
        show_name(rt, name);
        write_row(rt, layout::PROMPT_MIDDLE, layout::PROMPT_COL, msg_waiting);
    }
    ReceiveStore store(rt.signals, library ? name : "", library ? "" : name, settings.receive_naming);
    Receiving receiving(rt);
    receiving.settings = &settings;
    receiving.store = &store;
    receiving.started_ms = rt.clock.now_ms();
    int64_t shown_from = receiving.started_ms;
    receiving.under_way = true;
    rt.undo.push({[&receiving] { receiving.interrupted(); }});

    rt.serial.configure(settings.line, nullptr);
    if (!rt.serial.open_for_receive()) {
        std::string why = !rt.serial.stty_message().empty() ? rt.serial.stty_message()
                          : !rt.serial.reason().empty()       ? rt.serial.reason()
                          : settings.line.flow == SerialFlow::Invalid
                              ? std::string("VELTRA_FLOW must be xonxoff, rtscts or none")
                              : std::strerror(rt.serial.error());
        receiving.under_way = false;
        rt.serial.close();
        refuse(rt, settings, name, "cannot open the line: " + why);
    }

    ReceiveStream stream(receiving, library);
    receiving.stream = &stream;
    int64_t idle_ms = int64_t(settings.idle_seconds * 1000);
    int64_t drawn_ms = -1, last_byte_ms = -1;
    ReceiveEnd end = ReceiveEnd::Failed;
    std::string reason;
    char buffer[4096];
    for (;;) {
        int64_t now = rt.clock.now_ms();
        if (drawn_ms < 0 || now - drawn_ms >= REDRAW_MS) {
            show_count(rt, receiving.total, shown_from);
            drawn_ms = now;
        }
        int timeout = REDRAW_MS;
        // Quiet counts once a byte came: inside a program, or after one into a directory.
        bool counting = last_byte_ms >= 0 && idle_ms > 0 &&
                        (stream.state() == ReceiveStream::State::InProgram || (!settings.serve && library));
        if (counting) {
            int64_t left = idle_ms - (now - last_byte_ms);
            if (left <= 0) {
                if (stream.state() == ReceiveStream::State::InProgram) {
                    stream.flush();
                    receiving.cut(ReceiveEnd::Quiet, "");
                    if (settings.serve || library) {
                        stream.reset();
                        last_byte_ms = -1;
                        if (settings.serve) continue;
                    }
                }
                end = ReceiveEnd::Quiet;
                break;
            }
            if (left < timeout) timeout = int(left);
        }
        size_t n = 0;
        Result<SerialPort::Read> got = rt.serial.read(buffer, sizeof buffer, timeout, &n);
        if (!got) {
            reason = std::strerror(got.error());
            break;
        }
        SerialPort::Read r = *got;
        if (r == SerialPort::Read::Quiet) continue;
        if (r == SerialPort::Read::Stopped) {
            end = ReceiveEnd::Stopped;
            break;
        }
        if (r == SerialPort::Read::Ended && settings.serve) {
            // A service outlives a line that went away: the program under way is cut
            // short, and the line is opened again until it is back.
            stream.flush();
            receiving.cut(ReceiveEnd::LineClosed, "");
            stream.reset();
            last_byte_ms = -1;
            rt.serial.close();
            for (;;) {
                device_wait(rt.signals, -1, 0, REOPEN_MS, StopKey{});
                rt.serial.configure(settings.line, nullptr);
                if (rt.serial.open_for_receive()) break;
                rt.serial.close();
            }
            continue;
        }
        if (r == SerialPort::Read::Ended) {
            end = ReceiveEnd::LineClosed;
            break;
        }
        Result<void> taken = stream.take(buffer, n);
        last_byte_ms = rt.clock.now_ms();
        if (!taken) {
            reason = std::strerror(taken.error());
            break;
        }
        if (stream.state() == ReceiveStream::State::MachineEnded) {
            end = ReceiveEnd::EndByte;
            break;
        }
        if (!library && receiving.whole_count > 0) {
            end = ReceiveEnd::Complete;
            break;
        }
    }
    show_count(rt, receiving.total, shown_from);
    receiving.under_way = false;
    bool in_program = store.open();
    if (in_program) stream.flush();
    if (in_program) receiving.cut(end, reason);
    rt.serial.close();

    bool ok = receiving.whole_count > 0 && receiving.cut_count == 0 && end != ReceiveEnd::Stopped &&
              end != ReceiveEnd::Failed && !(end == ReceiveEnd::EndByte && stream.cut_short());
    if (receiving.whole_count == 0 && receiving.cut_count == 0) {
        // Nothing came: nothing is left behind, and the outcome is said all the same.
        std::string why = !reason.empty() ? reason : end == ReceiveEnd::Quiet ? "nothing came" : outcome_text(end);
        receiving.tell(end == ReceiveEnd::Complete ? ReceiveEnd::Failed : end, 0, "", why);
    }
    if (rt.display.active()) {
        std::string row = std::string("   ") + (ok ? outcome_text(ReceiveEnd::Complete) : outcome_text(end));
        row.resize(layout::PROMPT_WIDTH, ' ');
        write_row(rt, layout::PROMPT_MIDDLE, layout::PROMPT_COL, row);
        if (!ok) write_row(rt, layout::PROMPT_MIDDLE, layout::PROMPT_COL, "\a");
        delay_seconds(rt, 2);
    }
    exit_with_message(rt, ok ? VeltraStatus::Done : VeltraStatus::Failed, 2, receiving.kept_lines.c_str());
}

}  // namespace veltra
