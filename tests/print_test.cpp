// The printed listing as bytes: pages, headers, tab expansion, line ends, form feeds.
#include <gtest/gtest.h>

#include <string>

#include "stripper/print_file.h"
#include "tests/support/temp_files.h"
#include "tests/support/quiet_signals.h"

using namespace veltra;

namespace {

std::string header(int page) {
    return "\r\t\tFile Name:  T.NC\t\t\t\tPage " + std::to_string(page) + "\n\n\r";
}
std::string times(int n, const std::string& s) {
    std::string out;
    while (n-- > 0) out += s;
    return out;
}

// Runs the bytes through a real file and a DosReader, and joins the pieces the sink is given, so
// the cases compare the whole listing however it was cut up. The name printed is fixed and matches
// header().
std::string listing_of(const std::string& file_bytes) {
    TempDir dir;
    write_file(dir.file("t.nc"), file_bytes);
    DosReader in{quiet_signals()};
    EXPECT_TRUE(in.open(dir.file("t.nc").c_str()));
    std::string out;
    print_listing(in, "T.NC", [&](const char* bytes, size_t n) { out.append(bytes, n); });
    return out;
}

struct ListingCase {
    const char* name;
    std::string file;
    std::string printed;
};

}  // namespace

// The 58th line end closes the page at once with a form feed and the next header, even if no text
// follows, and the end of the file adds one more form feed. Tabs go to the next multiple of 8: in
// "ab\r\tX" the lone CR is the third column, so the tab becomes 5 spaces.
TEST(PrintListing, BytesOfTheListing) {
    const ListingCase cases[] = {
        {"empty file: one page with its header", "", header(1) + "\f"},
        {"57 line ends fill the page", times(57, "x\n"), header(1) + times(57, "x\r\n") + "\f"},
        {"the 58th line end opens a page with only the header", times(58, "x\n"),
         header(1) + times(58, "x\r\n") + "\f" + header(2) + "\f"},
        {"a form feed as the last character", "a\n\f", header(1) + "a\r\n\f" + header(2) + "\f"},
        {"two form feeds in a row", "a\f\fb", header(1) + "a\f" + header(2) + "\f" + header(3) + "b\f"},
        {"tabs at column 0, 7 and 8", "\tA\n1234567\tB\n12345678\tC",
         header(1) + "        A\r\n1234567 B\r\n12345678        C\f"},
        {"a tab after a tab", "\t\tX", header(1) + times(16, " ") + "X\f"},
        {"a lone CR counts as a column", "ab\r\tX", header(1) + "ab\r     X\f"},
        {"CR LF in the file is one line end", "a\r\nb\n", header(1) + "a\r\nb\r\n\f"},
        {"Ctrl-Z ends the file", "ab\x1a" "cd\n", header(1) + "ab\f"},
        {"other bytes go out unchanged", "\x80\xff\x01\x1b\x7f\b", header(1) + "\x80\xff\x01\x1b\x7f\b\f"},
        {"long lines are neither wrapped nor cut", std::string(300, 'L') + "\n",
         header(1) + std::string(300, 'L') + "\r\n\f"},
    };
    for (const ListingCase& c : cases) EXPECT_EQ(listing_of(c.file), c.printed) << c.name;
}

TEST(PrintListing, PagesAreNumberedAndHold58Lines) {
    std::string file;
    for (int i = 1; i <= 130; ++i) file += "N" + std::to_string(i) + "\n";
    std::string want = header(1);
    for (int i = 1; i <= 130; ++i) {
        want += "N" + std::to_string(i) + "\r\n";
        if (i % 58 == 0) want += "\f" + header(i / 58 + 1);
    }
    want += "\f";
    EXPECT_EQ(listing_of(file), want);
}

// Used as a format string, such a name would make the header read arguments that were never
// passed.
TEST(PrintListing, TheNameInTheHeaderIsNotAFormat) {
    TempDir dir;
    write_file(dir.file("100%d.nc"), "x");
    DosReader in{quiet_signals()};
    ASSERT_TRUE(in.open(dir.file("100%d.nc").c_str()));
    std::string out;
    print_listing(in, "100%d%s.nc", [&](const char* bytes, size_t n) { out.append(bytes, n); });
    EXPECT_EQ(out, "\r\t\tFile Name:  100%d%s.nc\t\t\t\tPage 1\n\n\rx\f");
}
