// The printer: the status check with its error window (on injected status bytes and
// scripted keys), and the printer's device.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <utility>
#include <vector>

#include "pc/process/lifecycle.h"
#include "pc/term/console.h"
#include "pc/devices/printer.h"
#include "pc/term/video.h"
#include "stripper/print_file.h"
#include "stripper/printer_status.h"
#include "tests/support/fd_capture.h"
#include "tests/support/ignored_signal.h"
#include "tests/support/script_keys.h"
#include "tests/support/temp_files.h"
#include "window/window.h"

using namespace veltra;

namespace {
// The runtime whose printer the device cases print on.
TestRuntime g_devices;
// Shared by the device tests, so a setting left behind would reach the next one; PrnEnv puts the
// defaults back.
Printer& g_printer = g_devices.rt.printer;

// Status bytes the check reads in turn; the last one stays.
std::deque<uint8_t> statuses;
// Counts the calls of scripted_status, so a test can tell a new check of the printer from a key
// that was merely ignored.
int status_reads = 0;
// Needs at least one status in the queue, since front() on an empty deque is undefined. With
// {0x18, 0x28} the reads give 0x18, then 0x28 for as long as it is asked.
uint8_t scripted_status() {
    ++status_reads;
    uint8_t s = statuses.front();
    if (statuses.size() > 1) statuses.pop_front();
    return s;
}

// One character for each cell, so an index into the string is the screen column; the attributes
// are left out.
std::string screen_row(const VideoScreen& s, int row) {
    std::string text;
    for (int c = 0; c < VIDEO_COLS; ++c) text += char(s.cells[row][c].ch);
    return text;
}
// Interior text of the printer error window (frame at row 19, column 9).
std::string window_text(const VideoScreen& s, int row, int col, size_t n) {
    // Steps one cell in from the frame on both axes: interior row 1, column 0 is screen row 21,
    // column 10.
    return screen_row(s, 20 + row).substr(10 + col, n);
}
bool same_cells(const VideoScreen& a, const VideoScreen& b) {
    for (int r = 0; r < VIDEO_ROWS; ++r)
        for (int c = 0; c < VIDEO_COLS; ++c)
            if (!(a.cells[r][c] == b.cells[r][c])) return false;
    return true;
}

// Runs check_printer on queued statuses and keys, and keeps the screen and the bell count as they
// stood at each key read. The window is gone again when check_printer returns, so its contents can
// be examined only in these shots.
class PrinterWindow : public ::testing::Test {
protected:
    ScriptKeysScope keys;
    Runtime& rt = keys.rt;
    std::vector<VideoScreen> shots;  // the screen at each key read
    std::vector<unsigned> bells;     // bells sounded by then
    VideoScreen before;

    void SetUp() override {
        // Row 21 lies under the window's second text row, so a close that fails to restore the
        // screen shows up against the copy taken next.
        for (int c = 0; c < VIDEO_COLS; ++c) rt.video.put(21, c, 'm', 0x17);  // something under the window
        before = rt.video.screen();
        status_reads = 0;
        // Called as a key is read, before its answer takes effect: shots[i] is what the user saw
        // when asked for key i. An empty list means that no key was asked for.
        keys.keys.on_read = [this](uint16_t) {
            shots.push_back(rt.video.screen());
            bells.push_back(rt.video.bell_count());
        };
    }
    void TearDown() override {
        while (wn_top(rt.windows)) wn_close(wn_top(rt.windows));
    }
    // Replaces what is left of an earlier script, so a test can start a new one halfway.
    void status(std::initializer_list<uint8_t> s) { statuses = s; }
    void type(std::initializer_list<uint16_t> words) {
        for (uint16_t w : words) keys.keys.type(w);
    }
};

// The columns count from the left inner edge of the window, not of the screen.
struct StatusCase {
    const char* name;
    uint8_t status;
    const char* row0;  // at its column, as shown
    int col0;
    const char* row1;
    int col1;
};

}  // namespace

TEST_F(PrinterWindow, StatusChoosesTheTexts) {
    // Out of paper (0x20) wins over the error bit: 0x28 carries both and gets the paper texts. The
    // other rows show the status itself, in lowercase hex without a prefix and with an X behind
    // it, so 0xD8 reads "d8X".
    const StatusCase cases[] = {
        {"paper out with an I/O error", 0x28, "LPT1 reported out of paper.", 17, "Please check the printer.", 18},
        {"paper out on a printer not busy", 0xB0, "LPT1 reported out of paper.", 17, "Please check the printer.", 18},
        {"I/O error, selected, busy", 0x18, "LPT1 I/O error reported.  Status Error = 18X", 9,
         "Please put the printer ON LINE.", 15},
        {"busy without an error bit", 0x10, "LPT1 I/O error reported.  Status Error = 10X", 9,
         "Please put the printer ON LINE.", 15},
        {"I/O error on a printer not busy", 0xD8, "LPT1 I/O error reported.  Status Error = d8X", 9,
         "Please put the printer ON LINE.", 15},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        shots.clear();
        bells.clear();
        // The bell count runs on through all the cases of this test, so each case compares with
        // its own start.
        unsigned bells_before = rt.video.bell_count();
        status({c.status});
        type({'A'});
        EXPECT_EQ(check_printer(rt, scripted_status), PrinterCheck::Abort);
        ASSERT_EQ(shots.size(), 1u);
        const VideoScreen& s = shots[0];
        EXPECT_EQ(screen_row(s, 19).substr(33, 15), " PRINTER ERROR ");
        EXPECT_EQ(s.cells[19][33].attr, 0xF4);
        EXPECT_EQ(s.cells[20][10].attr, 0x74);
        // The text is padded to the full 60 columns to prove that nothing else stands in the row:
        // 17 blanks, the 27 characters of the paper text and 16 blanks.
        EXPECT_EQ(window_text(s, 0, 0, 60),
                  std::string(c.col0, ' ') + c.row0 + std::string(60 - c.col0 - strlen(c.row0), ' '));
        EXPECT_EQ(window_text(s, 1, 0, 60),
                  std::string(c.col1, ' ') + c.row1 + std::string(60 - c.col1 - strlen(c.row1), ' '));
        EXPECT_EQ(window_text(s, 2, 16, 29), "<A>bort, <I>gnore, or <R>etry");
        EXPECT_EQ(bells[0], bells_before + 1);
        EXPECT_TRUE(same_cells(rt.video.screen(), before)) << "the window was not closed";
    }
}

// Ready means one status read, no bell and an untouched screen; no key is queued, for none may be
// needed.
TEST_F(PrinterWindow, AReadyPrinterOpensNoWindow) {
    status({0x90});
    EXPECT_EQ(check_printer(rt, scripted_status), PrinterCheck::Ready);
    EXPECT_EQ(status_reads, 1);
    EXPECT_EQ(rt.video.bell_count(), 0u);
    EXPECT_TRUE(same_cells(rt.video.screen(), before));
}

TEST_F(PrinterWindow, AnswerKeys) {
    const struct {
        uint16_t key;
        PrinterCheck result;
    } cases[] = {{'A', PrinterCheck::Abort},
                 {'a', PrinterCheck::Abort},
                 {K_ESC, PrinterCheck::Abort},
                 {'I', PrinterCheck::Ignore},
                 {'i', PrinterCheck::Ignore}};
    for (const auto& c : cases) {
        status({0x18});
        type({c.key});
        EXPECT_EQ(check_printer(rt, scripted_status), c.result) << "key " << c.key;
        EXPECT_EQ(status_reads, 1);
        // SetUp runs once for the whole test, not for each case, so the count is put back here.
        status_reads = 0;
        EXPECT_TRUE(same_cells(rt.video.screen(), before));
    }
}

TEST_F(PrinterWindow, OtherKeysChangeNothing) {
    status({0x18});
    type({'x', 'B', K_F1, K_SPACE, '0', 'I'});
    EXPECT_EQ(check_printer(rt, scripted_status), PrinterCheck::Ignore);
    ASSERT_EQ(shots.size(), 6u);
    for (size_t i = 1; i < shots.size(); ++i) {
        EXPECT_TRUE(same_cells(shots[i], shots[0])) << "after key " << i;
        EXPECT_EQ(bells[i], bells[0]) << "after key " << i;
    }
    EXPECT_EQ(status_reads, 1);
}

// Three statuses make two questions: 0x18 opens the window, r brings 0x28 and the paper texts, and
// Enter, which also means Retry, brings 0x90 and ends the check without another key.
TEST_F(PrinterWindow, RetryRedrawsForTheNewStatusAndRingsAgain) {
    status({0x18, 0x28, 0x90});
    type({'r', K_ENTER});
    EXPECT_EQ(check_printer(rt, scripted_status), PrinterCheck::Ready);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(window_text(shots[0], 0, 9, 44), "LPT1 I/O error reported.  Status Error = 18X");
    // Cleared and drawn afresh: no trace of the I/O texts under the paper-out ones.
    EXPECT_EQ(window_text(shots[1], 0, 0, 60), std::string(17, ' ') + "LPT1 reported out of paper." + std::string(16, ' '));
    EXPECT_EQ(window_text(shots[1], 1, 0, 60), std::string(18, ' ') + "Please check the printer." + std::string(17, ' '));
    EXPECT_EQ(screen_row(shots[1], 19).substr(33, 15), " PRINTER ERROR ");
    EXPECT_EQ(bells[1], bells[0] + 1);
    EXPECT_EQ(status_reads, 3);
    EXPECT_TRUE(same_cells(rt.video.screen(), before)) << "ready after Retry closes the window";
}

TEST_F(PrinterWindow, RetryThenAbort) {
    status({0x18, 0x08});
    type({'R', 'a'});
    EXPECT_EQ(check_printer(rt, scripted_status), PrinterCheck::Abort);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(window_text(shots[1], 0, 9, 43), "LPT1 I/O error reported.  Status Error = 8X");
    // "8X" has no leading zero and is one character shorter than the "18X" before it, so column 52
    // would still show the old X had the row not been cleared.
    EXPECT_EQ(window_text(shots[1], 0, 52, 1), " ");
    EXPECT_TRUE(same_cells(rt.video.screen(), before));
}

TEST_F(PrinterWindow, NoWindowMeansNotReadyAndAMessage) {
    FdCapture out(1);  // the console's bytes, kept from the test's own report
    keys.test.console_screen = true;
    status({0x18});
    // Makes the next window opening fail, so check_printer has to report without a window and
    // cannot ask for a key.
    keys.test.fail_opens = 1;
    EXPECT_EQ(check_printer(rt, scripted_status), PrinterCheck::NoWindow);
    keys.test.console_screen = false;
    EXPECT_TRUE(shots.empty());
    bool shown = false;
    // A result of 0 from find asks for the message at the very start of some row, not merely
    // somewhere on the screen.
    for (int r = 0; r < VIDEO_ROWS; ++r) shown |= screen_row(rt.video.screen(), r).find("Unable to open Printer Error window.") == 0;
    EXPECT_TRUE(shown);
}

TEST_F(PrinterWindow, PrintFileChecksOnceAndStopsOnlyOnAbort) {
    TempDir dir;
    write_file(dir.file("p.nc"), "%\n");
    std::string sent;
    auto sink = [&](const char* bytes, size_t n) { sent.append(bytes, n); };
    const std::string name = dir.file("p.nc");

    // This single status stays in force for the later calls too, so the printer is never ready in
    // this test and only the answer decides.
    status({0x18});
    type({'A'});
    EXPECT_FALSE(print_file(rt, name.c_str(), sink, scripted_status));
    EXPECT_EQ(sent, "");

    // Ignore prints in spite of the status, and the header carries the name just as it was passed,
    // directory included.
    type({'I'});
    EXPECT_TRUE(print_file(rt, name.c_str(), sink, scripted_status));
    EXPECT_EQ(sent, "\r\t\tFile Name:  " + name + "\t\t\t\tPage 1\n\n\r%\r\n\f");

    status_reads = 0;
    sent.clear();
    {
        FdCapture out(1);
        // A failed window gives no answer at all; print_file then goes on printing, as only Abort
        // stops it.
        keys.test.fail_opens = 1;
        EXPECT_TRUE(print_file(rt, name.c_str(), sink, scripted_status)) << "printed when the window can't open";
        EXPECT_EQ(out.text(), "Unable to open Printer Error window.\n");
    }
    EXPECT_NE(sent, "");

    status_reads = 0;
    sent.clear();
    // The file is opened before the printer is checked, so a missing one fails without a question
    // about the printer.
    EXPECT_FALSE(print_file(rt, dir.file("missing.nc").c_str(), sink, scripted_status));
    EXPECT_EQ(status_reads, 0) << "no status check for a file that can't be opened";
    EXPECT_EQ(sent, "");
}

// ---- the device ----

namespace {

// Points the shared printer at a file, device or command for one scope. The destructor closes
// before it restores the defaults, so output still open is finished under the setting it was
// started with.
struct PrnEnv {
    explicit PrnEnv(const std::string& value) {
        PrinterSettings settings;
        settings.path = value;
        g_printer.configure(settings);
    }
    ~PrnEnv() {
        (void)g_printer.close();
        g_printer.configure(PrinterSettings());
    }
};

// Closes even after a failed write, since close stands to the left of the &&; swapping the two
// would leave the printer open. Some failures, such as a command's exit status, are known only at
// the close.
bool print_bytes(const std::string& bytes) {
    bool ok = g_printer.write(bytes.data(), bytes.size()).ok();
    return g_printer.close().ok() && ok;
}

}  // namespace

// On the parallel port the acknowledge (0x40) and error (0x08) lines are active low and come out
// inverted: 0xD8 with both flipped is 0x90. For USB only the error bit is flipped and not busy
// (0x80) is added, so 0x18 becomes 0x10 and then 0x90.
TEST(PrinterStatusFromLp, EachLineWithItsPolarity) {
    const struct {
        int lp;
        bool usb;
        uint8_t bios;
    } cases[] = {
        {0xD8, false, 0x90},           // not busy, ack high, selected, no error
        {0x58, false, 0x10},           // busy
        {0xF8, false, 0xB0},           // out of paper
        {0xD0, false, 0x98},           // error line low: I/O error
        {0x98, false, 0xD0},           // ack line low: acknowledge
        {0x18, true, 0x90},            // USB: selected, not error
        {0x38, true, 0xB0},            // USB: paper empty
        {0x10, true, 0x98},            // USB: error
    };
    for (const auto& c : cases)
        EXPECT_EQ(printer_status_from_lp(c.lp, c.usb), c.bios) << std::hex << "lp status 0x" << c.lp;
}

TEST(PrinterDevice, StatusOfWhatTheNameNames) {
    TempDir dir;
    write_file(dir.file("file.prn"), "");
    const struct {
        std::string name;
        uint8_t status;
    } cases[] = {
        {dir.file("file.prn"), 0x90},
        {dir.file("new.prn"), 0x90},
        {"|lp -o raw", 0x90},
        {"/dev/null", 0x90},
        {"/dev/veltra-no-such-printer", 0x08},
    };
    // A file that doesn't exist yet counts as ready, as it can be created, while a missing name
    // under /dev is an I/O error. A command is ready without being run.
    for (const auto& c : cases) {
        PrnEnv env(c.name);
        EXPECT_EQ(g_printer.status(), c.status) << c.name;
    }
}

TEST(PrinterDevice, FileAndCommandGetTheExactBytes) {
    TempDir dir;
    // The length is given so that the control bytes are taken as they are. Ctrl-Z and 0xFF must
    // pass like any other byte, and the long tail has to go through in more than one pipeful.
    const std::string bytes = std::string("\r\t\tA\r\n\f\x1a\xff\n", 10) + std::string(100000, 'x');
    {
        write_file(dir.file("file.prn"), "an older and longer listing ........................................");
        PrnEnv env(dir.file("file.prn"));
        EXPECT_TRUE(print_bytes(bytes));
        EXPECT_EQ(read_file(dir.file("file.prn")), bytes);
    }
    {
        PrnEnv env("|cat > '" + dir.file("cmd.prn") + "'");
        // The result is read straight after the close inside print_bytes, so close has to wait
        // until the command has finished.
        EXPECT_TRUE(print_bytes(bytes));
        EXPECT_EQ(read_file(dir.file("cmd.prn")), bytes);
    }
}

TEST(PrinterDevice, TheCommandStartsWithTheFirstByte) {
    TempDir dir;
    // The marker file shows whether the command has run: asking for the status must not start it,
    // the first write must.
    PrnEnv env("|touch '" + dir.file("started") + "'; cat > /dev/null");
    EXPECT_EQ(g_printer.status(), 0x90);
    EXPECT_FALSE(std::filesystem::exists(dir.file("started")));
    EXPECT_TRUE(print_bytes("x"));
    EXPECT_TRUE(std::filesystem::exists(dir.file("started")));
}

TEST(PrinterDevice, FailuresAreKeptWithTheirReason) {
    // Without this, writing to a command that has already exited would end the test program by
    // SIGPIPE instead of giving the "Broken pipe" error expected below.
    IgnoredSignal pipe_signal(SIGPIPE);
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"|cat > /dev/null; echo no such queue >&2; exit 3", "x", "print command exit status 3: no such queue"},
        {"|exit 0", std::string(200000, 'x'), "write failed: Broken pipe"},
        {"/dev/veltra-no-such-printer", "x", "cannot open: No such file or directory"},
        // More errors than a pipe holds before it reads a byte, while the listing is
        // more than a pipe holds too: neither may wait for the other.
        {"|yes first of many | head -c 300000 >&2; cat > /dev/null; exit 5", std::string(300000, 'x'),
         "print command exit status 5: first of many"},
        // The first line only, and of it no more than a line's worth.
        {"|cat > /dev/null; printf '%0200d\\nsecond\\n' 0 >&2; exit 6", "x",
         "print command exit status 6: 0000000000000000000000000000000000000000000000000000000000000000"
         "000000000000000000000000000000000000000000000000000000000000000"},
    };
    for (const auto& c : cases) {
        PrnEnv env(c.name);
        EXPECT_FALSE(print_bytes(c.bytes)) << c.name;
        // Read after the close but inside the scope of env, as the destructor closes and
        // configures the printer again.
        EXPECT_EQ(std::string(g_printer.fault()), c.reason) << c.name;
    }
}

namespace {
// The regular files a process has open, as device and inode, with their sizes.
std::vector<std::pair<std::pair<dev_t, ino_t>, off_t>> open_regular_files(const std::string& pid) {
    std::vector<std::pair<std::pair<dev_t, ino_t>, off_t>> files;
    std::string fds = "/proc/" + pid + "/fd";
    if (DIR* dir = opendir(fds.c_str())) {
        while (dirent* e = readdir(dir)) {
            struct stat st;
            // stat follows the /proc link to the open file itself, so a file already deleted from
            // its directory is still counted. Pipes, devices and the entries "." and ".." drop
            // out, as they are not regular files.
            if (stat((fds + "/" + e->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
                files.push_back({{st.st_dev, st.st_ino}, st.st_size});
        }
        closedir(dir);
    }
    return files;
}
}  // namespace

// A print command that pours out errors for ever and never reads: what it says costs
// no file that grows (it used to fill /tmp in seconds).
TEST(PrinterDevice, EndlessErrorsFillNoFile) {
    // Empties the stdio buffers before the fork, so that the child holds no second copy of output
    // not yet written.
    std::fflush(nullptr);
    // Files the test inherited (a test runner's growing log) are none of the print's.
    auto inherited = open_regular_files("self");
    pid_t child = fork();
    if (child == 0) {
        // The child leads its own process group, numbered by its pid, and the command it starts
        // inherits that group.
        setpgid(0, 0);  // the command goes with it at the end
        PrinterSettings settings;
        settings.path = "|yes endless >&2";
        g_printer.configure(settings);
        // The command never reads, so this may block for good once the pipe is full; the parent
        // ends it from outside.
        print_bytes(std::string(100000, 'x'));
        // Leaves without the exit handlers and the test framework's own ending, which belong to
        // the parent.
        _exit(0);
    }
    sleep(1);
    off_t largest = 0;
    for (const auto& [file, size] : open_regular_files(std::to_string(child))) {
        bool theirs = false;
        // Compares device and inode but not the size, as an inherited log may have grown in the
        // meantime.
        for (const auto& before : inherited) theirs = theirs || before.first == file;
        if (!theirs && size > largest) largest = size;
    }
    // The negative number reaches the whole group, so the command dies along with the child that
    // started it.
    kill(-child, SIGKILL);
    waitpid(child, nullptr, 0);
    // The limit is 1 MiB, far less than an endless writer puts into a file within the second it
    // was given.
    EXPECT_LT(largest, off_t(1) << 20);
}
