// The first line of what a descriptor gives, read as it comes without waiting. At most
// FIRST_LINE_MAX characters of it are kept; the rest of it and every later line are
// read and dropped, so a writer with much to say costs no memory and never stalls on a
// full pipe.
#pragma once
#include <cstddef>
#include <string>

constexpr size_t FIRST_LINE_MAX = 127;

class FirstLine {
public:
    // Reads what fd has now (fd non-blocking). False once the writer has closed its
    // end or a read failed: nothing more will come.
    bool take(int fd);
    // The line without its line end.
    const std::string& text() const { return text_; }
    void clear();

private:
    void keep(const char* bytes, size_t n);
    std::string text_;
    bool complete_ = false;
};
