// The printer (PRN, LPT1): a path, default /dev/lp0. A path that begins with '|' is a
// command that gets the listing on its standard input, started through /bin/sh -c
// when the first byte goes out. Written in binary: not one byte is changed. The stream
// stays open from the first byte to close().
#pragma once
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

#include "pc/devices/command.h"
#include "pc/process/result.h"

class Clock;
class Signals;
class Keyboard;
class UndoStack;

struct PrinterSettings {
    std::string path = "/dev/lp0";
    int stop_key = 0;    // the character code that stops a print command; 0: none
    int silence_ms = 0;  // a print command that takes and says nothing this long is ended; 0: never
};
// The bits of the PC printer BIOS's status byte.
constexpr uint8_t PRINTER_NOT_BUSY = 0x80, PRINTER_ACK = 0x40, PRINTER_PAPER_OUT = 0x20;
constexpr uint8_t PRINTER_SELECTED = 0x10, PRINTER_IO_ERROR = 0x08;
// What a printer that takes the listing says.
constexpr uint8_t PRINTER_READY = PRINTER_NOT_BUSY | PRINTER_SELECTED;
// What the listing waits for: paper, no I/O error, and not busy.
constexpr bool printer_paper_out(uint8_t status) { return (status & PRINTER_PAPER_OUT) != 0; }
constexpr bool printer_not_ready(uint8_t status) {
    return printer_paper_out(status) || (status & PRINTER_IO_ERROR) || !(status & PRINTER_NOT_BUSY);
}

// The BIOS byte for a status as LPGETSTATUS gives it. A parallel port gives its status
// register; a USB printer its port status, which has no busy or acknowledge line.
uint8_t printer_status_from_lp(int lp_status, bool usb);

// The printer of a run, held by whoever prints and passed where the listing goes.
class Printer {
public:
    // undo takes the print command's end when one is started, for an end meanwhile.
    Printer(UndoStack& undo, Keyboard& keys, const Clock& clock, Signals& signals)
        : undo_(undo), keys_(keys), clock_(clock), signals_(signals) {}
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // The settings of the next print (before the first write).
    void configure(const PrinterSettings& settings) { settings_ = settings; }
    // The printer's path (or command): its name in messages.
    const char* name() const { return path(); }
    // True when the printer is no command and leads to the file name (the same device
    // and inode, through links too): printing there would overwrite that file.
    bool is_file(const char* name) const;

    // The status byte of the PC printer BIOS. A file, a pipe, a command and a device that
    // keeps no status read as ready (PRINTER_READY); a device that can't be
    // opened reads as an I/O error.
    uint8_t status() const;

    // Buffered; the stream is opened (the command started) by the first write. Fails
    // once anything failed: the first fault is kept (fault() says it) and later
    // writes are dropped.
    Result<void> write(const char* bytes, size_t n);
    // Sends the buffered bytes on.
    Result<void> flush();
    // Flushes and closes; for a command, waits for it and checks its exit status. Fails
    // when anything failed since the stream was opened. Then the next write starts
    // afresh.
    Result<void> close();
    // Short reason of the kept fault ("" when none); kept until the next write after close.
    const char* fault() const { return fault_.c_str(); }

private:
    const char* path() const { return settings_.path.c_str(); }
    bool fail(const std::string& reason, int err = EIO);
    bool fail_errno(const char* what, int err);
    Result<void> failure() const;
    bool open();
    bool open_path(const char* path);
    bool start_command(const char* command);
    bool command_ended_within(int ms);
    void end_command();
    bool watch(int fd, short events, bool& ready);
    bool send(const char* bytes, size_t n);
    bool wait_command();

    UndoStack& undo_;
    Keyboard& keys_;  // watched for the stop key
    const Clock& clock_;
    Signals& signals_;  // dispatched in the waits
    PrinterSettings settings_;
    int64_t heard_ms_ = 0;  // the command last took bytes or said something
    int fd_ = -1;
    Command command_;       // the print command, when there is one
    bool opened_ = false;
    std::string fault_;     // first failure since the stream was opened
    int error_ = 0;         // its errno
    std::string buf_;
};
