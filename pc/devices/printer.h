// The printer (PRN, LPT1): a path, default /dev/lp0. A path that begins with '|' is a
// command that gets the listing on its standard input, started through /bin/sh -c
// when the first byte goes out. Written in binary: not one byte is changed. The stream
// stays open from the first byte to printer_close().
#pragma once
#include <cstddef>
#include <cstdint>

class UndoStack;
#include <string>

struct PrinterSettings {
    std::string path = "/dev/lp0";
    int stop_key = 0;    // the character code that stops a print command; 0: none
    int silence_ms = 0;  // a print command that takes and says nothing this long is ended; 0: never
};
// The settings of the next print (before the first write).
void printer_configure(UndoStack& undo, const PrinterSettings& settings);

// The printer's path (or command): its name in messages.
const char* printer_name();
// True when the printer is no command and leads to the file name (the same device and
// inode, through links too): printing there would overwrite that file.
bool printer_is_file(const char* name);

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

// The status byte of the PC printer BIOS. A file, a pipe, a command and a device that
// keeps no status read as ready (PRINTER_READY); a device that can't be
// opened reads as an I/O error.
uint8_t printer_status();
// The BIOS byte for a status as LPGETSTATUS gives it. A parallel port gives its status
// register; a USB printer its port status, which has no busy or acknowledge line.
uint8_t printer_status_from_lp(int lp_status, bool usb);

// Buffered; the stream is opened (the command started) by the first write. False once
// anything failed: the first fault is kept and later writes are dropped.
bool printer_write(const char* bytes, size_t n);
// Sends the buffered bytes on.
bool printer_flush();
// Flushes and closes; for a command, waits for it and checks its exit status. False
// when anything failed since the stream was opened. Then the next write starts afresh.
bool printer_close();
// Short reason of the kept fault ("" when none); kept until the next write after close.
const char* printer_fault();
