// The run: open the streams, strip the program, report the outcome in the main window
// or a prompt window, and end the program with the status of the '%' count.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "pc/term/console.h"
#include "pc/term/cp437.h"
#include "pc/term/display.h"
#include "pc/dos/dosfile.h"
#include "pc/dos/file_name.h"
#include "pc/dos/new_file.h"
#include "pc/devices/serial.h"
#include "pc/dos/clock.h"
#include "pc/process/lifecycle.h"
#include "screen/exit.h"
#include "screen/screen.h"
#include "stripper/message_window.h"
#include "stripper/print_stage.h"
#include "stripper/restart_run.h"
#include "stripper/send_progress.h"
#include "stripper/strip.h"
#include "stripper/transfer_log.h"
#include "stripper/wire_line.h"
#include "stripper/veltra.h"

namespace veltra {

namespace {
const char msg_a_moment[] = "           ...This should only take a moment...";
const char msg_cannot_open[] = "              VELTRA unable to open file ";
const char msg_cannot_write[] = "             VELTRA unable to write file ";
const char msg_cannot_read[] = "              VELTRA unable to read file ";
const char msg_read_only[] = "    Target file may be READ ONLY.  Please check attributes  ";
const char msg_same_file[] = "      Target file is the source file under another name.";
const char msg_is_link[] = "               Target file is a symbolic link.";
const char msg_unexpected_eof[] = "   Unexpected End of File.  Expecting \"";
const char msg_block_end[] = "}\" block delimiter";
const char msg_file_end[] = "%%\" file delimiter";
const char msg_may_not_transmit[] = "             Program may not transmit properly.";
// The same for a source without any '%', which --whole-file would read as all body.
const char msg_may_not_transmit_no_percent[] = "Program may not transmit properly.  (no %%: see --whole-file)";
const char msg_success[] = "Source file sucessfully stripped of comments and whitespaces";
const char msg_check_syntax[] = "           Please check target file for syntax errors.";
const char msg_too_many_percents[] = "   More than two (2) \"%%\" characters found in source file.";
const char msg_may_be_incomplete[] = "                Target file may be incomplete.";
const char msg_aux_is_a_file[] = "    The serial device is the source or the target file.";
const char msg_line_refused[] = "   Line settings refused for ";
const char msg_bad_flow[] = "   VELTRA_FLOW must be xonxoff, rtscts or none.";
const char msg_cannot_restart[] = "   VELTRA cannot restart the program at ";
const char msg_no_prompt_window[] = "\nUnable to open Prompt Window.  Program aborted.\n";

// The two lines of a fatal window. The texts are the program's own; names and
// reasons are shown as they are.
struct FatalText {
    const char* fixed1;
    const char* fixed1b;
    const char* value1;
    const char* fixed2;
    const char* value2;
};

// The send under way, for its line in the transfer log: written when the send ends,
// or, when a signal ends the program first, by the exit action as "stopped".
struct SendUnderWay {
    const char* log_path = nullptr;
    const char* source_name = nullptr;
    std::string restart;  // where a restarted send began, for its log line
    std::string machine;  // the profile's name
    int64_t started_ms = 0;
    bool logged = true;
};

// One run of the filter: its files, the program its windows are about and the send
// under way, held here for each step of the run instead of at file scope.
class FilterRun {
public:
    explicit FilterRun(Runtime& runtime) : rt(runtime) {}
    [[noreturn]] void run(const Settings& settings);

private:
    void drop_target();
    void end_unless_opened(const MessageWindow& wn);
    [[noreturn]] void fatal(const FatalText& text);
    [[noreturn]] void write_failed(const char* name, int error);
    Result<void> open_target(const char* name);
    void place_target(const char* name);
    [[noreturn]] void serial_failed();
    void refuse_aux_on(const SerialSettings& line, const char* name);
    void log_send(bool interrupted);
    void begin_send_log(const char* log_path, const char* source_name, std::string restart, std::string machine);
    void confirm_send(int64_t started_ms);

    Runtime& rt;
    DosReader source_file{rt.signals};
    DosWriter target_file{rt.signals};
    const char* run_source_name = nullptr;  // the program the run's windows are about
    // A target that is a regular file (or none yet) is written as a new file and put in
    // place only when it is whole; a failed run leaves the old one as it was.
    NewFile target_new;
    SendUnderWay send_under_way;
};

void FilterRun::drop_target() {
    target_file.close();
    target_new.abandon();
}

// The prompt window that can't be opened ends the run at once.
void FilterRun::end_unless_opened(const MessageWindow& wn) {
    if (wn.opened()) return;
    source_file.close();
    drop_target();
    exit_with_message(rt, VeltraStatus::Failed, 1, msg_no_prompt_window);
}

// A fatal or warning window stays 10 seconds after its bell; should the wait end
// the program, the window is left standing.
void hold_window(Runtime& rt, MessageWindow& wn) {
    wn.bell();
    wn.tell();
    wn.keep_for_the_end();
    delay_seconds(rt, 10);
}

void FilterRun::fatal(const FatalText& text) {
    MessageWindow wn(rt, " FATAL ERROR ");
    end_unless_opened(wn);
    if (!text.value1) wn.about(run_source_name);  // a window with a name names its file
    wn.text(1, 0, text.fixed1);
    if (text.fixed1b) wn.text(text.fixed1b);
    if (text.value1) wn.value(text.value1);
    if (text.fixed2 || text.value2) {
        wn.locate(2, 0);
        if (text.fixed2) wn.text(text.fixed2);
        if (text.value2) wn.value(text.value2);
    }
    drop_target();
    hold_window(rt, wn);
    source_file.close();
    rt.serial.close();
    exit_program(rt, VeltraStatus::Failed);
}

// Why a write failed, on the window's second line.
std::string reason_text(int error) { return std::string(std::strerror(error)).substr(0, 55); }

void FilterRun::write_failed(const char* name, int error) {
    fatal({msg_cannot_write, nullptr, name, "     ", reason_text(error).c_str()});
}

// A new target gets the source's permission bits (under the umask), and its owner
// where the run may give it, as cp -p gives them; the writer never follows a link at
// the target's name. A device, a FIFO or a standard stream is written as it is.
Result<void> FilterRun::open_target(const char* name) {
    DosWriter::How how;
    Result<FileInfo> source = file_info(source_file.descriptor());
    if (source) how.mode = source->permissions();
    if (dosfile_standard_stream(name) >= 0) return target_file.open(name, how);
    switch (dosfile_name_kind(name)) {
    case NameKind::Other:
        return target_file.open(name, how);
    case NameKind::Link:
        return Errno(ELOOP);
    default:
        if (Result<void> may = new_file_may_replace(name); !may) return may;
        return target_new.create(rt.undo, name, target_file, how, source ? &*source : nullptr);
    }
}

// The whole target on disk, then in place under its name.
void FilterRun::place_target(const char* name) {
    Result<void> synced = target_file.sync();
    if (!target_file.close() || !synced) write_failed(name, target_file.error());
    if (target_new.pending())
        if (Result<void> placed = target_new.place(); !placed) write_failed(name, placed.error());
}

// "BEFORE DEVICE AFTER" in the prompt window's 60 columns: a long device name is
// shortened at its start, the rest (the count) always shows whole.
std::string device_line(Runtime& rt, const char* before, const char* after) {
    constexpr size_t WIDTH = layout::PROMPT_WIDTH;
    std::string device = rt.serial.path();
    size_t fixed = std::strlen(before) + std::strlen(after);
    if (fixed + device.size() > WIDTH) {
        size_t keep = WIDTH > fixed + 3 ? WIDTH - fixed - 3 : 0;
        device = "..." + device.substr(device.size() - std::min(keep, device.size()));
    }
    return before + device + after;
}

// Why the serial line failed, or that the user stopped it: a fatal window.
void FilterRun::serial_failed() {
    if (rt.serial.stopped() || rt.serial.line_closed()) {
        std::string count = " after " + std::to_string(rt.serial.bytes_out()) + " bytes.";
        std::string line = rt.serial.stopped() ? device_line(rt, "Transfer to ", (" stopped" + count).c_str())
                                               : device_line(rt, "The line to ", (" closed" + count).c_str());
        fatal({"", nullptr, line.c_str(), nullptr, nullptr});
    }
    if (!rt.serial.stty_message().empty())
        fatal({msg_line_refused, nullptr, rt.serial.path(), "", rt.serial.stty_message().c_str()});
    // A connection's reason (refused, unknown host, ...) says more than its errno.
    std::string why = rt.serial.reason().substr(0, 55);
    if (why.empty()) why = reason_text(rt.serial.error());
    if (!rt.serial.is_open()) fatal({msg_cannot_open, nullptr, rt.serial.path(), "     ", why.c_str()});
    fatal({msg_cannot_write, nullptr, rt.serial.path(), "     ", why.c_str()});
}

// The serial device must not be one of the run's own files: writing it would destroy
// the source, or mix the program with its own target.
void FilterRun::refuse_aux_on(const SerialSettings& line, const char* name) {
    if (file_name_same_file(line.path.c_str(), name) || file_name_same_place(line.path.c_str(), name))
        fatal({msg_cannot_open, nullptr, line.path.c_str(), msg_aux_is_a_file, nullptr});
}

void FilterRun::log_send(bool interrupted) {
    SendUnderWay& send = send_under_way;
    if (send.logged) return;
    send.logged = true;
    TransferRecord record;
    record.direction = "send";
    record.machine = send.machine;
    record.device = rt.serial.path();
    record.file = send.source_name;
    record.bytes = rt.serial.bytes_out();
    record.started_ms = send.started_ms;
    record.ended_ms = rt.clock.now_ms();
    if (interrupted) record.result = transfer_result_signal(rt.signals);
    else if (rt.serial.stopped()) record.result = "stopped: Esc";
    else if (rt.serial.line_closed())
        record.result = rt.serial.reason().empty() ? "error: the line closed" : "error: " + rt.serial.reason();
    else if (!rt.serial.reason().empty()) record.result = "error: " + rt.serial.reason();
    else if (!rt.serial.stty_message().empty()) record.result = "error: " + rt.serial.stty_message();
    else if (rt.serial.error()) record.result = std::string("error: ") + std::strerror(rt.serial.error());
    else record.result = "ok";
    record.restart = send.restart;
    transfer_log_append(rt, send.log_path, record);
}

void FilterRun::begin_send_log(const char* log_path, const char* source_name, std::string restart, std::string machine) {
    send_under_way = {log_path, source_name, std::move(restart), std::move(machine), rt.clock.now_ms(), false};
    rt.undo.push_once(&send_under_way, {[this] { log_send(true); }});
}

// The program is on the wire: said on the row under the report, or on standard error
// without a screen.
void FilterRun::confirm_send(int64_t started_ms) {
    std::string text = "Sent " + std::to_string(rt.serial.bytes_out()) + " bytes to " + rt.serial.path() + " in " +
                       minutes_seconds((rt.clock.now_ms() - started_ms) / 1000) + ".";
    if (rt.display.active()) {
        wn_locate(rt.veltra.main_window, layout::BOX_BOTTOM, layout::PROMPT_COL);
        wn_printf(rt.veltra.main_window, "%.*s", layout::PROMPT_WIDTH, cp437_from_utf8(text.c_str()).c_str());
        rt.display.present();
    } else {
        rt.console.puts(2, ("veltra: " + text + "\n").c_str());
    }
}

}  // namespace

void FilterRun::run(const Settings& settings) {
    const char* source_name = settings.source_name;
    const char* target_name = settings.target_name;
    bool target_file_wanted = writes_target_file(settings);
    const SerialSettings& line = settings.line;
    const char* log_path = settings.log_path.c_str();
    // Opened by the names of the files behind them ("-": a standard stream); the
    // windows keep the names as given.
    run_source_name = is_stream_name(source_name) ? nullptr : source_name;
    const char* source_path = open_name(source_name, false);
    const char* target_path = open_name(target_name, true);
    if (!source_file.open(source_path)) fatal({msg_cannot_open, nullptr, source_name, nullptr, nullptr});
    // A restart: read the program up to the block first; a refusal sends nothing.
    restart::RestartPlan plan;
    std::string head;
    StripStart start;
    bool restart_at = settings.restarting();
    if (restart_at) {
        // The program is read up to the block before anything is sent.
        write_main_at(rt, layout::PROMPT_MIDDLE, layout::PROMPT_COL, msg_a_moment);
        rt.display.present();
        std::string where = settings.restart_where() + ":";
        if (!source_read_twice(source_file)) fatal({msg_cannot_restart, nullptr, where.c_str(), "", msg_restart_needs_file});
        if (Result<void> planned = plan_source_restart(source_file, settings, plan); !planned)
            fatal({msg_cannot_read, nullptr, source_name, "     ", reason_text(planned.error()).c_str()});
        if (plan.refused(settings.restart.force))
            fatal({msg_cannot_restart, nullptr, where.c_str(), "",
                   first_refusal(plan, settings.restart.force).text.c_str()});
        for (const std::string& note : skipped_notes(plan)) say_at_the_end(rt, note);
        head = "%\r\n" + restart::preamble_text(plan);
        start = {head, plan.offset};
    }
    if (settings.transmit && line.flow == SerialFlow::Invalid)
        fatal({msg_line_refused, nullptr, line.path.c_str(), msg_bad_flow, nullptr});
    if (settings.transmit) {
        refuse_aux_on(line, source_path);
        if (target_file_wanted) refuse_aux_on(line, target_path);
    }
    // The printer is looked at before the target is replaced, as it leads there now.
    const char* print_refused = print_refusal(rt, settings);
    if (target_file_wanted) {  // else COM1: the serial line only
        // Renaming could not part them (links under every new name): opening the
        // target would empty the source.
        if (!is_stream_name(target_name) && file_names_same(target_name, source_name)) fatal({msg_cannot_open, nullptr, target_name, msg_same_file, nullptr});
        if (!open_target(target_path)) {
            bool link = dosfile_name_kind(target_name) == NameKind::Link;
            fatal({msg_cannot_open, nullptr, target_name, link ? msg_is_link : msg_read_only, nullptr});
        }
    }
    write_main_at(rt, layout::PROMPT_MIDDLE, layout::PROMPT_COL, msg_a_moment);
    rt.display.present();

    SendProgress progress(rt.clock, rt.display.active() ? rt.veltra.main_window : nullptr, source_file);
    // A machine's own habits on the wire go in over the line its device names.
    rt.serial.configure(line, &progress,
                     settings.wire.plain() ? nullptr
                                           : std::make_unique<WireLine>(settings.wire, line_for_device(line.path, rt.clock, rt.signals), rt.clock));
    int64_t send_started_ms = rt.clock.now_ms();
    std::string restart_log = restart_at ? restart_log_text(plan, settings.restart.force) : std::string();
    if (settings.transmit && log_path[0]) begin_send_log(log_path, source_name, restart_log, settings.machine);
    StripResult result = strip_program(source_file, target_file_wanted ? &target_file : nullptr,
                                       settings.transmit ? &rt.serial : nullptr,
                                       settings.whole_file, restart_at ? &start : nullptr);
    unsigned percent_count = result.percent_count;
    // Finished means on the wire: the driver's queue empty before any report.
    bool sent = result.end != StripEnd::AuxFailed && (!rt.serial.is_open() || rt.serial.finish().ok());
    progress.clear();
    log_send(false);
    // A read error is no end of the text: the target is short, never called complete.
    if (result.end == StripEnd::ReadFailed || source_file.failed())
        fatal({msg_cannot_read, nullptr, source_name, "     ", reason_text(source_file.error()).c_str()});
    bool whole = result.end != StripEnd::TargetFailed && result.end != StripEnd::AuxFailed;
    if (target_file_wanted && whole) place_target(target_name);
    if (!sent) serial_failed();
    if (rt.serial.is_open()) confirm_send(send_started_ms);
    switch (result.end) {
    case StripEnd::Counted:
        break;
    case StripEnd::EofInBlock:
        fatal({msg_unexpected_eof, msg_block_end, nullptr, msg_may_not_transmit, nullptr});
    case StripEnd::EofBeforeClose:
        fatal({msg_unexpected_eof, msg_file_end, nullptr,
               percent_count == 0 ? msg_may_not_transmit_no_percent : msg_may_not_transmit, nullptr});
    case StripEnd::TargetFailed:
        write_failed(target_name, target_file.error());
    case StripEnd::AuxFailed:
        serial_failed();
    case StripEnd::ReadFailed:
        break;  // told above, with the reason
    }
    source_file.close();
    rt.serial.close();

    if (percent_count == 2) {
        write_main_at(rt, layout::PROMPT_MIDDLE, layout::PROMPT_COL, msg_blank_line);
        write_main_at(rt, layout::PROMPT_MIDDLE, layout::PROMPT_COL, msg_success);
        write_main_at(rt, layout::PROMPT_BOTTOM, layout::PROMPT_COL, msg_check_syntax);
        if (!settings.go_at_once) delay_seconds(rt, 5);
        delay_seconds(rt, 2);
        write_main_at(rt, layout::PROMPT_MIDDLE, layout::PROMPT_COL, msg_blank_line);
        write_main_at(rt, layout::PROMPT_BOTTOM, layout::PROMPT_COL, msg_blank_line);
    } else {
        MessageWindow wn(rt, " WARNING ");
        end_unless_opened(wn);
        wn.about(run_source_name);
        wn.text(1, 0, msg_too_many_percents);
        wn.text(2, 0, msg_may_be_incomplete);
        hold_window(rt, wn);
        wn.close();
    }
    bool printed = print_stage(rt, settings, print_refused);
    exit_program(rt, printed && percent_count == 2 ? VeltraStatus::Done : VeltraStatus::Failed);
}

void run_filter(Runtime& rt, const Settings& settings) { FilterRun(rt).run(settings); }

}  // namespace veltra
