// The run: the source copied to the backup, which is made safe on disk; then the
// source rewritten from the backup by the pass; every way out reported on the message
// line and ended with its status.
#include <cstdlib>
#include <cstring>
#include <string>

#include "pc/term/console.h"
#include "pc/term/video.h"
#include "pc/dos/dosfile.h"
#include "pc/dos/file_name.h"
#include "pc/process/io.h"
#include "pc/process/signals.h"
#include "renumber/block_index.h"
#include "renumber/kordix.h"
#include "renumber/reference_report.h"
#include "renumber/renumber_pass.h"
#include "renumber/run_files.h"
#include "screen/exit.h"
#include "screen/screen.h"

namespace kordix {
namespace {

constexpr char MSG_TERMINATING[] = "Terminating KORDIX.";

// Where messages go: rows 23 and 24 after the menu, the console line in batch mode.
class MessageLine {
public:
    MessageLine(Runtime& runtime, bool batch) : rt(runtime), batch_(batch) {}

    void clear() const {
        if (batch_) {
            clear_console_line(rt);
        } else {
            // A message longer than row 23 went on into row 24: both rows go.
            pos_cursor_clear(rt, 24, 0);
            pos_cursor_clear(rt, 23, 17);
        }
    }
    void second_line() const {
        if (batch_)
            rt.console.puts(2, "\n");
        else if (rt.video.cursor_row() >= 24)
            rt.console.puts(2, "  ");  // the text ran on into row 24: what follows comes after it
        else
            pos_cursor_clear(rt, 24, 17);
    }
    // The closing failures stay on one line in batch mode.
    void closing_second_line() const {
        if (batch_)
            rt.console.puts(2, "...");
        else
            pos_cursor_clear(rt, 24, 17);
    }
    bool batch() const { return batch_; }

private:
    Runtime& rt;
    bool batch_;
};

void bell(Runtime& rt) { rt.console.puts(1, "\a"); }

// "<text><name><tail>", then "Terminating KORDIX." on the second line.
void terminating(Runtime& rt, const MessageLine& line, const char* text, const char* name, const char* tail, bool closing = false) {
    rt.console.puts(2, text);
    rt.console.puts(2, name);
    rt.console.puts(2, tail);
    if (closing)
        line.closing_second_line();
    else
        line.second_line();
    rt.console.puts(2, MSG_TERMINATING);
}

// The rewritten source could not be written: the original is back in the source, or
// else still in the backup.
Status write_failed(Runtime& rt, const MessageLine& line, const char* source_name, const char* backup_name, bool restored) {
    line.clear();
    bell(rt);
    rt.console.puts(2, "Error in writing source file ");
    rt.console.puts(2, source_name);
    rt.console.puts(2, restored ? ".  Source restored from " : ".  Original is in ");
    rt.console.puts(2, backup_name);
    line.second_line();
    rt.console.puts(2, MSG_TERMINATING);
    return Status::RewriteFailed;
}

// The status of a pass that ended early.
Status pass_end_status(PassEnd end) {
    switch (end) {
    case PassEnd::NoFirstPercent: return Status::EndBeforeFirstPercent;
    case PassEnd::EndAfterN: return Status::EndAfterN;
    case PassEnd::EndInBody: return Status::EndBeforeSecondPercent;
    case PassEnd::EndAfterDollar: return Status::EndAfterDollar;
    case PassEnd::NumberTooLarge:  // both put the original back first
    case PassEnd::ReadFailed: return Status::RewriteFailed;
    case PassEnd::Complete: break;
    }
    return Status::Done;
}

// A refusal of one of the run's files, with the reason where it has one.
void refused(Runtime& rt, const MessageLine& line, const RefusalText& text, const char* name, int error) {
    bell(rt);
    if (!text.with_reason) {
        terminating(rt, line, text.head, name, text.tail);
        return;
    }
    std::string tail = std::string(text.tail) + std::strerror(error) + ".";
    terminating(rt, line, text.head, name, tail.c_str());
}

// An earlier rewrite of the source was cut short: its original is in the backup the
// record names, and only --restore may touch the source now.
Status cut_short(Runtime& rt, const MessageLine& line, const char* source_name, const RewriteNote& note) {
    bell(rt);
    CutShortText text = cut_short_text(source_name, note);
    rt.console.puts(2, text.where.c_str());
    if (line.batch())
        rt.console.puts(2, "  ");
    else
        line.second_line();
    rt.console.puts(2, text.how.c_str());
    if (line.batch()) rt.console.puts(2, "\n");
    return Status::CutShort;
}

void end_of_file_message(Runtime& rt, const MessageLine& line, PassEnd end) {
    line.clear();
    switch (end) {
    case PassEnd::NoFirstPercent:
        rt.console.puts(2, "Unexpected End of File.  Expecting 1st \"%\". (no %: see --whole-file)");
        break;
    case PassEnd::EndInBody:
        rt.console.puts(2, "Unexpected End of File:  ");
        rt.console.puts(2, "Expecting 2nd \"%\".\t");
        break;
    case PassEnd::EndAfterN:
    case PassEnd::EndAfterDollar:
        rt.console.puts(2, "Unexpected End of File: ");
        rt.console.puts(2, "Expecting 2nd \"%\".");
        break;
    case PassEnd::Complete:
    case PassEnd::NumberTooLarge:
    case PassEnd::ReadFailed:
        break;
    }
}

// The run stopped before writing a block number past the largest: the original is
// back in the source, or else still in the backup.
Status number_too_large(Runtime& rt, const MessageLine& line, uint32_t at, const char* backup_name, bool restored) {
    line.clear();
    bell(rt);
    rt.console.printf(2, "Block numbers would pass 2147483647 at line %u.", unsigned(at));
    rt.console.puts(2, restored ? "  Source restored from " : "  Original is in ");
    rt.console.puts(2, backup_name);
    line.second_line();
    rt.console.puts(2, MSG_TERMINATING);
    return Status::RewriteFailed;
}

// Copy phase (source copied into the backup, the source's digest read). Returns Done
// when the backup is complete and safe on disk, or the failure's status.
Status backup_copy(Runtime& rt, const MessageLine& line, RunFiles& files, const char* source_name, const char* backup_name) {
    DosReader source(rt.signals);
    DosWriter backup(rt.signals);
    if (RunFiles::Refusal refusal = files.open_source(source_name, source); refusal != RunFiles::Refusal::None) {
        if (refusal == RunFiles::Refusal::CutShort) return cut_short(rt, line, source_name, files.cut_short());
        refused(rt, line, source_refusal_text(refusal), source_name, files.error());
        return Status::CantOpenSource;
    }
    if (RunFiles::Refusal refusal = files.open_backup(rt.undo, backup_name, backup); refusal != RunFiles::Refusal::None) {
        refused(rt, line, backup_refusal_text(refusal), backup_name, files.error());
        return Status::CantOpenBackup;
    }
    rt.console.puts(2, "Backing up source file...");
    FileCopy copy = files.copy_source(source, backup);
    bool read_failed = copy.end == FileCopy::End::ReadFailed;
    bool backup_ok = copy.end != FileCopy::End::WriteFailed && backup.sync();
    if (!backup.close() || !backup_ok) {
        line.clear();
        bell(rt);
        terminating(rt, line, "Error in closing backup file ", backup_name, "", true);
        return Status::BackupWriteFailed;
    }
    // A read error would leave the backup short: the source must then stay as it is.
    if (!source.close() || read_failed) {
        line.clear();
        bell(rt);
        terminating(rt, line, "Error in closing source file ", source_name, "", true);
        return Status::SourceCloseFailed;
    }
    if (RunFiles::Refusal refusal = files.place_backup(); refusal != RunFiles::Refusal::None) {
        line.clear();
        refused(rt, line, backup_refusal_text(refusal), backup_name, files.error());
        return Status::CantOpenBackup;
    }
    return Status::Done;
}

// An index of the blocks keeps at most this many runs of numbers (about 1 MiB); past
// them the references' blocks are learnt by a read of the backup of its own.
constexpr size_t BLOCK_RUNS_KEPT = 8192;

// The new numbers of the blocks the sealed references name, from a read of the backup
// after the rewrite; empty, or why they could not be read.
std::string learn_from_backup(Signals& signals, RunFiles& files, const char* backup_name, const PassSettings& pass,
                              References& refs) {
    DosReader backup(signals);
    int error = EIO;
    if (files.reopen_backup(backup_name, backup)) {
        PassResult learnt = read_pass(backup, pass, &refs);
        error = learnt.end == PassEnd::ReadFailed ? learnt.read_error : backup.error();
        (void)backup.close();
    }
    if (error == 0) return {};
    return std::string("references not checked: error in reading backup file ") + backup_name + ": " +
           std::strerror(error) + ".";
}

// Rewrite phase. The interrupt hold is on throughout; returns the status.
Status rewrite(Runtime& rt, const MessageLine& line, RunFiles& files, DosReader& backup, const char* source_name,
               const char* backup_name, const PassSettings& settings, References& refs, bool follow,
               BlockIndex* blocks, PassResult& result) {
    DosWriter source(rt.signals);
    if (!files.record_rewrite(source_name, backup_name)) {
        line.clear();
        refused(rt, line, {"Unable to record the rewrite of source file ", ": ", true}, source_name, files.error());
        backup.close();
        return Status::CantReopenSource;
    }
    if (!files.reopen_source(source_name, source)) {
        files.rewrite_done();
        line.clear();
        bell(rt);
        terminating(rt, line, "Unable to reopen source file ", source_name, " for writing.");
        backup.close();
        return Status::CantReopenSource;
    }
    if (line.batch()) {
        line.clear();
    } else {
        rt.console.puts(2, "...Backup complete");
        delay_seconds(rt, 1);
        line.clear();
    }
    rt.console.puts(2, "Renumbering source file...");
    result = renumber_pass(backup, source, settings, &refs, follow, blocks);
    // A pass that could not finish (a number too large, the backup unreadable: a read
    // error is no end of the text) puts the original back, as a failed write does. The
    // source is whole only once it is on disk; then the record of the rewrite goes.
    bool read = result.end != PassEnd::ReadFailed && !backup.failed();
    bool unfinished = result.end == PassEnd::NumberTooLarge || !read;
    backup.close();
    Result<void> synced = source.sync();
    bool written = source.close() && synced && read;
    bool restored = (!written || unfinished) && files.restore_source(rt.signals, source_name);
    if ((written && !unfinished) || restored) files.rewrite_done();
    if (result.end == PassEnd::NumberTooLarge) return number_too_large(rt, line, result.last_line, backup_name, restored);
    if (!written) return write_failed(rt, line, source_name, backup_name, restored);
    if (result.end != PassEnd::Complete) {
        end_of_file_message(rt, line, result.end);
        return pass_end_status(result.end);
    }
    rt.console.printf(1, "%d lines sucessfully renumbered.", int(result.lines));
    return Status::Done;
}

}  // namespace

Status renumber_run(Runtime& rt, const Settings& settings) {
    const char* source_name = settings.source_name;
    const char* backup_name = settings.backup_name;
    MessageLine line(rt, settings.renumber_now);
    RunFiles files(settings.backup_control);
    PassSettings pass = pass_settings(settings);
    References refs;
    if (Status status = backup_copy(rt, line, files, source_name, backup_name); status != Status::Done) return status;

    DosReader backup(rt.signals);
    bool follow = settings.follow_references;
    // The backup is read whole before the source is touched: it must hold exactly the
    // source's bytes. Following references takes their collection on the way, and the
    // new number of each block they name, forward jumps too, from the blocks the read
    // indexed (or else from a read of its own, the backup checked again). Without
    // following, the rewrite collects them itself.
    bool reopened = files.reopen_backup(backup_name, backup);
    BlockIndex targets(BLOCK_RUNS_KEPT);
    if (reopened) {
        Result<FileDigest> held = check_pass(backup, pass, follow ? &refs : nullptr, follow ? &targets : nullptr);
        reopened = held && files.backup_holds(*held);
        (void)backup.close();
    }
    if (reopened && follow && targets.complete()) {
        targets.teach(refs);
    } else if (reopened && follow) {
        reopened = files.reopen_backup(backup_name, backup);
        if (reopened) {
            Result<FileDigest> held = check_pass(backup, pass, &refs);
            (void)backup.close();
            if (!held) {
                line.clear();
                refused(rt, line, {"Error in reading backup file ", ": ", true}, backup_name, held.error());
                return Status::CantReopenBackup;
            }
            reopened = files.backup_holds(*held);
        }
    }
    reopened = reopened && files.reopen_backup(backup_name, backup);
    if (!reopened) {
        line.clear();
        bell(rt);
        terminating(rt, line, "Unable to reopen backup file ", backup_name, " for reading.");
        return Status::CantReopenBackup;
    }
    // Up to here an interrupt ends the run with nothing changed; from the moment the
    // source is emptied it waits until the source is whole again.
    if (rt.signals.pending()) rt.signals.dispatch();
    rt.signals.hold_exit(true);
    PassResult result{PassEnd::Complete, 0};
    BlockIndex blocks(BLOCK_RUNS_KEPT);
    Status status =
        rewrite(rt, line, files, backup, source_name, backup_name, pass, refs, follow, follow ? nullptr : &blocks, result);
    // The count line's end comes before an interrupt that waited may end the program.
    if (status == Status::Done && line.batch()) rt.console.puts(1, "\n");
    rt.signals.hold_exit(false);
    if (status != Status::Done) return status;

    std::string unread;  // why the references' blocks are not known
    if (!follow) {
        refs.seal();
        if (blocks.complete())
            blocks.teach(refs);
        else
            unread = learn_from_backup(rt.signals, files, backup_name, pass, refs);
    }
    ReferenceReport report = reference_report(refs, following(settings));
    if (!unread.empty()) report.lines.insert(report.lines.begin(), unread);
    // Numbers past five digits are written, but many controls don't take them.
    if (result.past_warn_line != 0)
        report.lines.insert(report.lines.begin(), "block numbers pass 99999 from line " +
                                                      std::to_string(result.past_warn_line) +
                                                      ": many controls take 4 or 5 digits");
    if (line.batch()) {
        // The progress text on standard error has no line end of its own when the count
        // line went elsewhere: the report starts on a line of its own.
        if (!report.lines.empty() && !io_same_file(1, 2)) rt.console.puts(2, "\n");
        for (const std::string& text : report.lines) rt.console.printf(2, "%s\n", text.c_str());
    } else {
        delay_seconds(rt, 1);
        line.clear();
        // The numbers' warning and the first of the references', 2 seconds each.
        for (size_t i = 0; i < report.lines.size() && i < (result.past_warn_line ? 2u : 1u); ++i) {
            rt.console.puts(2, report.lines[i].c_str());
            delay_seconds(rt, 2);
            line.clear();
        }
        rt.console.puts(2, "Bye bye.");
        delay_seconds(rt, 1);
        line.clear();
    }
    return report.status;
}

void renumber_and_exit(Runtime& rt, const Settings& settings) { exit_program(rt, renumber_run(rt, settings)); }

}  // namespace kordix
