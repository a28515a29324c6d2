/*
 * Checks strip_program, which copies a program's body, from its first '%' to the next one outside
 * a comment, without its { } and $ comments, to a target file, the serial device or both. Expected
 * bytes come from a hand-written table and from reference_strip, a plain second implementation
 * that random inputs are compared with. The fixture's run() writes a source, points the shared
 * serial port at a file, makes one pass and closes both outputs before reading them back. The
 * later tests set up their own passes for failing outputs, terminal settings and the moment bytes
 * leave the device.
 */
#include <gtest/gtest.h>

#include "tests/support/test_runtime.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "pc/process/lifecycle.h"
#include "pc/dos/dosfile.h"
#include "pc/devices/serial.h"
#include "stripper/strip.h"
#include "support/temp_files.h"
#include "tests/support/quiet_signals.h"

using namespace veltra;

namespace {
// The runtime whose line is the auxiliary device of the passes.
TestRuntime g_devices;
// One port serves the whole test program, so a test that transmits calls use_aux first, and
// TearDown closes the port to keep an open device from reaching the next test.
SerialPort& g_aux = g_devices.rt.serial;

// Inputs are sized from the reader's own block, so they still reach its edges if that size
// changes.
constexpr size_t BLOCK = DosReader::BLOCK;

// percent counts the opening and closing '%' and each one after the close, so a complete program
// has at least 2 and a pass that ends early has 0 or 1.
struct Expect {
    std::string target;  // bytes as stored, CR LF line ends included
    StripEnd end;
    unsigned percent;
};

// The body table, read straight: text-mode input first, then one character at a
// time; a '$' comment hides its whole line, "( )" runs to ")" or the line end with
// nothing acting inside. Kept naive on purpose.
Expect reference_strip(const std::string& file) {
    std::string in;
    for (size_t i = 0; i < file.size() && file[i] != '\x1a'; ++i) {
        // Only a CR directly before a LF goes: "\r\r\n" is read as "\r\n" and stored as "\r\r\n"
        // again, while a lone CR stays data.
        if (file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n') continue;
        in += file[i];
    }
    size_t i = 0;
    // The cast keeps byte 0xFF at 255; as a signed char it would be -1 and look like the end of
    // input.
    auto get = [&]() -> int { return i < in.size() ? (unsigned char)in[i++] : -1; };
    // Takes the line feed too, so a caller that wants the line end in the output has to add it
    // itself.
    auto drop_line = [&] {
        for (;;) {
            int c = get();
            if (c < 0 || c == '\n') break;
        }
    };
    auto stored = [](const std::string& text) {
        std::string s;
        for (char c : text) s += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return s;
    };
    int c;
    // Comment signs mean nothing before the opening '%': "{ $ junk\n}}%A%" starts at its first '%'
    // although braces stand before it.
    while ((c = get()) != '%')
        if (c < 0) return {"", StripEnd::EofBeforeClose, 0};
    std::string out = "%";
    for (;;) {
        c = get();
        if (c < 0) return {stored(out), StripEnd::EofBeforeClose, 1};
        if (c == '%') {
            out += "%\n";
            break;
        }
        if (c == '{') {
            // The first '}' outside a '$' comment ends the block, so "{a{b}c}" leaves "c}". A '%'
            // in here is neither copied nor counted. When a '$' comment runs to the end of input,
            // the next get() gives -1 and the result is still EofInBlock.
            while ((c = get()) != '}') {
                if (c < 0) return {stored(out), StripEnd::EofInBlock, 1};
                if (c == '$') drop_line();
            }
        } else if (c == '$') {
            // Written before the comment is skipped, so "%A$ x" with no line feed still stores
            // "%A\r\n". drop_line then takes the input's own line feed, which keeps the line end
            // single.
            out += '\n';
            drop_line();
        } else if (c == '(') {
            out += '(';
            // The line feed is left for the outer loop, which copies it and gives the signs their
            // meaning back: in "%(a {\nB%" the '{' is plain text and the '%' after B closes the
            // body.
            while (i < in.size() && in[i] != '\n') {
                c = get();
                out += c == '\t' ? ' ' : char(c);
                if (c == ')') break;
            }
        } else {
            out += c == '\t' ? ' ' : char(c);
        }
    }
    // Past the close nothing hides a '%': "%A%{%}$%\n%" has three more there, which makes 5.
    unsigned percent = 2;
    while ((c = get()) >= 0) percent += c == '%';
    return {stored(out), StripEnd::Counted, percent};
}

// The serial device of the next pass.
void use_aux(const std::string& path) {
    SerialSettings line;
    line.path = path;
    g_aux.configure(line, nullptr);
}

struct StripRun {
    std::string target, aux;
    StripResult result;
};

class Strip : public ::testing::Test {
protected:
    void TearDown() override { g_aux.close(); }

    // One pass over `source`; the target file unless no_target, the aux device
    // (a plain file here) when transmit.
    StripRun run(const std::string& source, bool transmit, bool no_target = false) {
        write_file(dir.file("src.nc"), source);
        write_file(dir.file("aux"), "");
        use_aux(dir.file("aux").c_str());
        DosReader r{quiet_signals()};
        EXPECT_TRUE(r.open(dir.file("src.nc").c_str()));
        DosWriter w{quiet_signals()};
        // Opened even when the pass gets no writer, so that target shows what out.274 holds then.
        // check() makes that pass last, over a file earlier passes filled, so an empty result also
        // needs this open to empty the file.
        EXPECT_TRUE(w.open(dir.file("out.274").c_str()));
        StripRun out;
        out.result = strip_program(r, no_target ? nullptr : &w, transmit ? &g_aux : nullptr);
        // Both outputs are closed before they are read back, so bytes either one still holds can't
        // be missing from the comparison.
        EXPECT_TRUE(w.close());
        g_aux.close();
        out.target = read_file(dir.file("out.274"));
        out.aux = read_file(dir.file("aux"));
        return out;
    }

    // One pass over source gives what the reference does, on the line too when transmit.
    void matches_reference(const std::string& source, bool transmit) {
        StripRun r = run(source, transmit);
        Expect want = reference_strip(source);
        // A failed ASSERT leaves only this function, so the loops that call it wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop at the first bad input.
        ASSERT_EQ(r.target, want.target);
        ASSERT_EQ(r.result.end, want.end);
        ASSERT_EQ(r.result.percent_count, want.percent);
        if (transmit) {
            ASSERT_EQ(r.aux, want.target);
        }
    }

    // Makes three passes over the same source, to the file, to both and to the device alone, so
    // the choice of outputs can't change the bytes, the end or, with a target, the count.
    void check(const std::string& source, const Expect& want) {
        StripRun plain = run(source, false);
        EXPECT_EQ(plain.target, want.target);
        EXPECT_EQ(plain.aux, "");
        EXPECT_EQ(plain.result.end, want.end);
        EXPECT_EQ(plain.result.percent_count, want.percent);
        StripRun both = run(source, true);
        EXPECT_EQ(both.target, want.target);
        EXPECT_EQ(both.aux, want.target);
        EXPECT_EQ(both.result.end, want.end);
        EXPECT_EQ(both.result.percent_count, want.percent);
        StripRun aux_only = run(source, true, true);
        EXPECT_EQ(aux_only.target, "");
        EXPECT_EQ(aux_only.aux, want.target);
        EXPECT_EQ(aux_only.result.end, want.end);
    }

    TempDir dir;
};

// A pass that ends early keeps what it copied so far: "%AB\x1a%" stores "%AB" with a count of 1,
// because the second '%' lies behind the Ctrl-Z.
TEST_F(Strip, BodyTableCases) {
    using E = StripEnd;
    const std::string x127(127, 'x');
    const struct {
        const char* name;
        std::string source;
        Expect want;
    } cases[] = {
        {"three lines", "%\nN10 G01 X1.0\t{rapid}Y2 $ note\n%\n",
         {"%\r\nN10 G01 X1.0 Y2 \r\n%\r\n", E::Counted, 2}},
        {"text before the first %", "{ $ junk\n}}%A%", {"%A%\r\n", E::Counted, 2}},
        {"braces don't nest", "%{a{b}c}%", {"%c}%\r\n", E::Counted, 2}},
        {"$ in a comment hides }", "%{a $ } x\r\n b}c%", {"%c%\r\n", E::Counted, 2}},
        {"% in comments is not counted", "%{%}$ %\nA%", {"%\r\nA%\r\n", E::Counted, 2}},
        {"% after the close counts", "%A%{%}$%\n%", {"%A%\r\n", E::Counted, 5}},
        {"$ comment of 127", "%$" + x127 + "\nB%", {"%\r\nB%\r\n", E::Counted, 2}},
        {"$ comment of 128 and more", "%$" + x127 + x127 + " N77 %\r\nB%", {"%\r\nB%\r\n", E::Counted, 2}},
        {"( ) kept, % inside inert", "%\nO0010 (FEED OVERRIDE 50% ON\tFIRST PASS)\nN10 X1\n%\n",
         {"%\r\nO0010 (FEED OVERRIDE 50% ON FIRST PASS)\r\nN10 X1\r\n%\r\n", E::Counted, 2}},
        {"( ) ends at its line end", "%(a {\nB%", {"%(a {\r\nB%\r\n", E::Counted, 2}},
        {"$ hides { and %", "%\nN7 X1 $ clamp {left % side\nN9 X2\n%", {"%\r\nN7 X1 \r\nN9 X2\r\n%\r\n", E::Counted, 2}},
        {"lone cr copied", "%A\rB\r\n%", {"%A\rB\r\n%\r\n", E::Counted, 2}},
        {"lf only", "%\nA\n%\n", {"%\r\nA\r\n%\r\n", E::Counted, 2}},
        {"blanks, blank lines, } and high bytes", "%a}  \n\n\t\t\xe9\xff%",
         {"%a}  \r\n\r\n  \xe9\xff%\r\n", E::Counted, 2}},
        {"ctrl-z before the close", "%AB\x1a%", {"%AB", E::EofBeforeClose, 1}},
        {"no %", "N10 X1 {\n", {"", E::EofBeforeClose, 0}},
        {"one %", "x%A\tB", {"%A B", E::EofBeforeClose, 1}},
        {"three %", "%A%B%", {"%A%\r\n", E::Counted, 3}},
        {"end inside { }", "%A{B\n", {"%A", E::EofInBlock, 1}},
        {"end in a $ comment", "%A$ x", {"%A\r\n", E::EofBeforeClose, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check(c.source, c.want);
    }
}

TEST_F(Strip, PercentCountDoesNotWrapAt16Bits) {
    // 65538 would read as 2 in 16 bits: a false success.
    StripRun r = run("%A%" + std::string(65536, '%'), false);
    EXPECT_EQ(r.result.end, StripEnd::Counted);
    EXPECT_EQ(r.result.percent_count, 65538u);
}

TEST_F(Strip, MatchesTheTableOnRandomPrograms) {
    // The Ctrl-Z stays last in the literal: a hex escape takes in every hex digit that follows it.
    const std::string alphabet = "%{}()$\t\n\r Nab1\x1a";
    // The fixed seed gives the same programs on each run, so a failure can be repeated.
    std::mt19937 rng(1234);
    for (int n = 0; n < 3000; ++n) {
        std::string src(rng() % 40, ' ');
        for (char& ch : src) ch = alphabet[rng() % alphabet.size()];
        SCOPED_TRACE(::testing::PrintToString(src));
        ASSERT_NO_FATAL_FAILURE(matches_reference(src, n % 4 == 0));
    }
}

TEST_F(Strip, MatchesTheTableAcrossBlockBoundaries) {
    // A plain head puts the random tail right at the end of the first (or second)
    // block, so pairs, comments and line reads straddle the boundary.
    const std::string alphabet = "%{}()$\t\n\r\r\n Nab1";
    std::mt19937 rng(99);
    // The 300-byte tail spans the boundary at every shift. With the first head it starts between
    // BLOCK - 139 and BLOCK - 277, so it ends at least 23 bytes past the block's end.
    for (size_t head : {BLOCK - 140, BLOCK - 3, 2 * BLOCK - 60}) {
        for (int shift = 0; shift < 140; shift += 3) {
            std::string src = "%" + std::string(head - shift, 'N');
            for (int k = 0; k < 300; ++k) {
                char ch = alphabet[rng() % alphabet.size()];
                // Seven of eight '%' become 'a'; otherwise most bodies would close before they
                // reach the boundary.
                src += ch == '%' && rng() % 8 ? 'a' : ch;  // keep the body going
            }
            // Closes a body that is still open outside a comment and counts one more, while the
            // '%' behind the Ctrl-Z must not count.
            src += "%%\x1a%";
            SCOPED_TRACE(head - shift);
            ASSERT_NO_FATAL_FAILURE(matches_reference(src, shift % 2 == 0));
        }
    }
}

TEST_F(Strip, AFailedTargetEndsThePass) {
    // One body is tiny and one spans several blocks. The end is checked before w.close(), so even
    // the tiny one must have its write error noticed within the pass.
    for (size_t body : {size_t(3), 3 * BLOCK}) {
        write_file(dir.file("src.nc"), "%" + std::string(body, 'G') + "%");
        DosReader r{quiet_signals()};
        ASSERT_TRUE(r.open(dir.file("src.nc").c_str()));
        DosWriter w{quiet_signals()};
        // Opening /dev/full succeeds and each write to it fails with ENOSPC, so the error comes
        // from writing.
        ASSERT_TRUE(w.open("/dev/full"));
        EXPECT_EQ(strip_program(r, &w, nullptr).end, StripEnd::TargetFailed);
        EXPECT_FALSE(w.close());
    }
}

TEST_F(Strip, AFailedAuxEndsThePassAndTheTargetKeepsItsPart) {
    std::string src = "%" + std::string(3 * BLOCK, 'G') + "%";
    write_file(dir.file("src.nc"), src);
    use_aux("/nonexistent/x");
    DosReader r{quiet_signals()};
    ASSERT_TRUE(r.open(dir.file("src.nc").c_str()));
    DosWriter w{quiet_signals()};
    ASSERT_TRUE(w.open(dir.file("out.274").c_str()));
    EXPECT_EQ(strip_program(r, &w, &g_aux).end, StripEnd::AuxFailed);
    EXPECT_TRUE(w.close());
    std::string kept = read_file(dir.file("out.274"));
    std::string full = reference_strip(src).target;
    // The target must hold a true beginning of the full output: some bytes, not all of them, and
    // none that differ.
    EXPECT_GT(kept.size(), 0u);
    EXPECT_LT(kept.size(), full.size());
    EXPECT_EQ(full.compare(0, kept.size(), kept), 0);
}

TEST_F(Strip, NothingToSendLeavesTheDeviceUnopened) {
    use_aux("/nonexistent/x");
    write_file(dir.file("src.nc"), "no delimiter here\n");
    DosReader r{quiet_signals()};
    ASSERT_TRUE(r.open(dir.file("src.nc").c_str()));
    StripResult res = strip_program(r, nullptr, &g_aux);
    EXPECT_EQ(res.end, StripEnd::EofBeforeClose);
    // This path can't be opened, so an error of 0 shows that the pass never tried.
    EXPECT_EQ(g_aux.error(), 0);
}

// Waits (bounded) until `want` bytes came from fd or nothing more arrives.
std::string read_some(int fd, size_t want) {
    std::string got;
    char buf[4096];
    while (got.size() < want) {
        pollfd p{fd, POLLIN, 0};
        // The ten seconds bound each wait, not the whole call. The result may be shorter than
        // want, or longer, since a read takes whatever is there up to the buffer's size.
        if (poll(&p, 1, 10000) <= 0) break;
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, size_t(n));
    }
    return got;
}

TEST_F(Strip, SerialLineGetsTheTargetBytesUntranslated) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    std::string slave_name = ptsname(master);
    // The test's own descriptor on the line lets it read the settings during and after the
    // device's use, and keeps the line open until the master has been read.
    int slave = open(slave_name.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    termios tio{};
    ASSERT_EQ(tcgetattr(slave, &tio), 0);
    tio.c_oflag |= OPOST | ONLCR;  // a line that would turn LF into CR LF
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &tio), 0);

    std::string src = "%\nN10 G01 X1.0\t{rapid}Y2 $ note\nN20\r\n%\n";
    write_file(dir.file("src.nc"), src);
    use_aux(slave_name.c_str());
    DosReader r{quiet_signals()};
    ASSERT_TRUE(r.open(dir.file("src.nc").c_str()));
    DosWriter w{quiet_signals()};
    ASSERT_TRUE(w.open(dir.file("out.274").c_str()));
    EXPECT_EQ(strip_program(r, &w, &g_aux).end, StripEnd::Counted);
    ASSERT_TRUE(w.close());

    ASSERT_EQ(tcgetattr(slave, &tio), 0);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);  // off while the device is in use
    g_aux.close();
    ASSERT_EQ(tcgetattr(slave, &tio), 0);
    EXPECT_NE(tio.c_oflag & OPOST, 0u);  // and given back afterwards

    std::string target = read_file(dir.file("out.274"));
    EXPECT_EQ(target, "%\r\nN10 G01 X1.0 Y2 \r\nN20\r\n%\r\n");
    // With ONLCR still acting, each CR LF would arrive here as CR CR LF.
    EXPECT_EQ(read_some(master, target.size()), target);
    close(slave);
    close(master);
}

TEST_F(Strip, SentBytesLeaveBeforeMoreInputIsRead) {
    // Source and device are FIFOs: the second half of the source is written only
    // after the first half's output has come out of the device.
    std::string src_fifo = dir.file("src"), aux_fifo = dir.file("aux");
    ASSERT_EQ(mkfifo(src_fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(aux_fifo.c_str(), 0600), 0);
    // Without O_NONBLOCK this open would wait for a writer, and the pass that opens the device has
    // not started yet.
    int aux_in = open(aux_fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(aux_in, 0);
    use_aux(aux_fifo.c_str());

    // The writing end is there before the pass opens the source (O_RDWR does not wait
    // for a reader), so the pass can't find the FIFO without a writer and end at once.
    int src_out = open(src_fifo.c_str(), O_RDWR);
    ASSERT_GE(src_out, 0);
    StripResult res{};
    std::thread pass([&] {
        DosReader r{quiet_signals()};
        if (r.open(src_fifo.c_str())) res = strip_program(r, nullptr, &g_aux);
    });
    ASSERT_EQ(write(src_out, "x%N1\tY\n$ no", 11), 11);  // stops inside a comment
    // Nine bytes are due although the comment is unfinished: "%N1 Y" and its line end make 7, and
    // the '$' gives its own CR LF at once.
    std::string first = read_some(aux_in, 9);
    ASSERT_EQ(write(src_out, "te\nN2 $c\r\n%", 11), 11);
    // The pass reads on after the closing '%' to count more of them, so it ends only when the last
    // writer is gone; join() would hang without this close.
    close(src_out);
    pass.join();
    EXPECT_EQ(first, "%N1 Y\r\n\r\n");
    EXPECT_EQ(read_some(aux_in, 8), "N2 \r\n%\r\n");
    EXPECT_EQ(res.end, StripEnd::Counted);
    close(aux_in);
}

}  // namespace
