#include "stripper/print_file.h"

#include <string>

#include "pc/input/console.h"
#include "pc/devices/printer.h"
#include "stripper/printer_status.h"

namespace {

constexpr int iPageLines = 60;  // header, blank line, 58 lines of text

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

void vSendHeader(ListingOut& out, const char* name, int cPageNo) {
    // The header's tabs go out as tabs; the printer sets them.
    out.put(std::string("\r\t\tFile Name:  ") + name + "\t\t\t\t");
    out.put("Page " + std::to_string(cPageNo) + "\n\n\r");
}

}  // namespace

void vPrintListing(DosReader& in, const char* name, const PrintSink& sink) {
    ListingOut out(sink);
    int cPageNo = 0;
    int cLineNo = iPageLines + 1;  // the first character opens page 1
    int cColumnNo = 0;
    const int iTabValue = 8;
    for (;;) {
        if (cLineNo > iPageLines) {
            if (++cPageNo > 1) out.put('\f');
            vSendHeader(out, name, cPageNo);
            cLineNo = 3;
            cColumnNo = 0;
        }
        int ch = in.get();
        ++cColumnNo;
        if (ch == DOSFILE_EOF) break;
        switch (ch) {
        case '\t':
            while (cColumnNo % iTabValue != 0) {
                out.put(' ');
                ++cColumnNo;
            }
            out.put(' ');
            break;
        case '\n':
            out.put('\r');
            out.put('\n');
            ++cLineNo;
            cColumnNo = 0;
            break;
        case '\f':
            cLineNo = iPageLines + 1;
            break;
        default:
            out.put(char(ch));
        }
    }
    out.put('\f');
}

int iPrintFile(const char* pFilename, const PrintSink& out) {
    DosReader pFile_2B_Printed;
    if (!pFile_2B_Printed.open(pFilename)) {
        console_printf(2, "Unable to open file %s\n", pFilename);
        return 0;
    }
    if (iGetPrinterStatus() == -1) return 0;
    vPrintListing(pFile_2B_Printed, pFilename, out);
    return 1;
}

int iPrintFile(const char* pFilename) {
    int sent = iPrintFile(pFilename, [](const char* bytes, size_t n) { printer_write(bytes, n); });
    if (sent) printer_flush();
    return sent;
}
