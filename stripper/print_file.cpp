#include "stripper/print_file.h"

#include <string>

#include "pc/term/console.h"
#include "pc/devices/printer.h"
#include "screen/runtime.h"

namespace veltra {

namespace {

constexpr int PAGE_LINES = 60;  // header, blank line, 58 lines of text

// Collects the bytes and hands them on in runs, so the sink isn't called per byte.
class ListingOut {
public:
    explicit ListingOut(const PrintSink& sink) : sink_(sink) {}
    ~ListingOut() { flush(); }
    void put(char c) {
        buf_ += c;
        if (buf_.size() >= 4096) flush();
    }
    void put(const std::string& s) { buf_ += s; }
    void flush() {
        if (!buf_.empty()) sink_(buf_.data(), buf_.size());
        buf_.clear();
    }

private:
    const PrintSink& sink_;
    std::string buf_;
};

void send_header(ListingOut& out, const char* name, int page_no) {
    // The header's tabs go out as tabs; the printer sets them.
    out.put(std::string("\r\t\tFile Name:  ") + name + "\t\t\t\t");
    out.put("Page " + std::to_string(page_no) + "\n\n\r");
}

}  // namespace

void print_listing(DosReader& in, const char* name, const PrintSink& sink) {
    ListingOut out(sink);
    int page_no = 0;
    int line_no = PAGE_LINES + 1;  // the first character opens page 1
    int column = 0;
    const int TAB_WIDTH = 8;
    for (;;) {
        if (line_no > PAGE_LINES) {
            if (++page_no > 1) out.put('\f');
            send_header(out, name, page_no);
            line_no = 3;
            column = 0;
        }
        int ch = in.get();
        ++column;
        if (ch == DOSFILE_EOF) break;
        switch (ch) {
        case '\t':
            while (column % TAB_WIDTH != 0) {
                out.put(' ');
                ++column;
            }
            out.put(' ');
            break;
        case '\n':
            out.put('\r');
            out.put('\n');
            ++line_no;
            column = 0;
            break;
        case '\f':
            line_no = PAGE_LINES + 1;
            break;
        default:
            out.put(char(ch));
        }
    }
    out.put('\f');
}

bool print_file(Runtime& rt, const char* name, const PrintSink& out, const PrinterStatusRead& read_status, int* read_error) {
    DosReader file(rt.signals);
    if (read_error) *read_error = 0;
    if (!file.open(name)) {
        rt.console.printf(2, "Unable to open file %s\n", name);
        return false;
    }
    if (check_printer(rt, read_status, name) == PrinterCheck::Abort) return false;
    print_listing(file, name, out);
    // A read error is no end of the file: the caller tells that the listing is short.
    if (read_error) *read_error = file.error();
    return true;
}

bool print_file(Runtime& rt, const char* name, int* read_error) {
    Printer& printer = rt.printer;
    bool sent = print_file(
        rt, name, [&printer](const char* bytes, size_t n) { (void)printer.write(bytes, n); },
        [&printer] { return printer.status(); }, read_error);
    if (sent) (void)printer.flush();
    return sent;
}

}  // namespace veltra
