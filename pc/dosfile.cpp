/*
 * No file is opened here: both open functions return false, reads give the end of input at once,
 * written bytes are dropped while flush, sync and close return true, and the two file tests answer
 * false.
 */
#include "pc/dosfile.h"
DosReader::~DosReader() {}
bool DosReader::open(const char*) { return false; }
int DosReader::get() { return DOSFILE_EOF; }
size_t DosReader::get_line(char*, size_t) { return 0; }
bool DosReader::close() { return true; }
bool DosReader::refill() { return false; }
DosWriter::~DosWriter() {}
bool DosWriter::open(const char*) { return false; }
void DosWriter::put(int) {}
void DosWriter::write(const char*, size_t) {}
void DosWriter::write_raw(const char*, size_t) {}
bool DosWriter::flush() { return true; }
bool DosWriter::sync() { return true; }
bool DosWriter::close() { return true; }
bool dosfile_exists(const char*) { return false; }
bool dosfile_same_file(const char*, const char*) { return false; }
