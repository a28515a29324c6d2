// The keyboard API over scripted keys, a pipe (as piped standard input) and the
// terminal decoder fed from a pipe.
#include "pc/term/console_input.h"
#include "pc/input/keyboard.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "pc/input/keyboard_fd.h"
#include "pc/process/tty.h"
#include "tests/support/script_keys.h"
#include "tests/support/quiet_signals.h"

namespace {
namespace ks = key_scan;

struct InputEnded {};
void throw_input_ended() { throw InputEnded{}; }

// Reads that find the input ended throw instead of ending the test program.
struct EndThrows {
    explicit EndThrows(Runtime& rt) { rt.keyboard.set_end_handler(throw_input_ended); }
};

// A pipe whose read end is the keyboard, as piped standard input would be.
struct PipeKeys {
    int fds[2] = {-1, -1};
    int made = pipe(fds);
    TestRuntime test{nullptr, nullptr, fds[0]};
    Runtime& rt = test.rt;
    PipeKeys() { EXPECT_EQ(made, 0); }
    ~PipeKeys() {
        close_writer();
        close(fds[0]);
    }
    void type(const std::string& bytes) { ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), ssize_t(bytes.size())); }
    void close_writer() {
        if (fds[1] >= 0) close(fds[1]);
        fds[1] = -1;
    }
};

// Standard output into a pipe, to see echoes.
struct StdoutCapture {
    int saved = dup(1);
    int fds[2] = {-1, -1};
    StdoutCapture() {
        EXPECT_EQ(pipe(fds), 0);
        dup2(fds[1], 1);
    }
    ~StdoutCapture() {
        dup2(saved, 1);
        close(saved);
        close(fds[0]);
        close(fds[1]);
    }
    std::string text() {
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
        char buf[256];
        ssize_t n = read(fds[0], buf, sizeof buf);
        return n > 0 ? std::string(buf, size_t(n)) : std::string();
    }
};

TEST(KeyboardScripted, ExtendedKeyReadsAsZeroThenScanCode) {
    ScriptKeysScope s;
    Runtime& rt = s.rt;
    s.keys.type(key_word(ks::UP, 0)).type(key_word(ks::F1, 0)).type_text("x");
    EXPECT_EQ(rt.keyboard.getch(), 0);
    EXPECT_TRUE(rt.keyboard.hit());  // the pending scan code counts as a waiting key
    EXPECT_EQ(rt.keyboard.getch(), ks::UP);
    EXPECT_EQ(rt.keyboard.getch(), 0);
    EXPECT_EQ(rt.keyboard.read_word(), key_word(ks::F1, 0));  // the pending half as a word
    EXPECT_EQ(rt.keyboard.read_word(), key_word(0, 'x'));
    EXPECT_FALSE(rt.keyboard.hit());
}

TEST(KeyboardScripted, ReadAtEndOfInputCallsEndHandler) {
    ScriptKeysScope s;
    Runtime& rt = s.rt;
    EndThrows ends(rt);
    s.keys.type_text("a");
    EXPECT_EQ(rt.keyboard.getch(), 'a');
    EXPECT_THROW(rt.keyboard.getch(), InputEnded);
    EXPECT_THROW(rt.keyboard.read_word(), InputEnded);
    EXPECT_THROW(console_getche(rt.console), InputEnded);
}

TEST(KeyboardScripted, WaitHoldsOnTheClockUntilAKeyIsDue) {
    ScriptKeysScope s;
    Runtime& rt = s.rt;
    s.keys.at(1500, key_word(ks::ENTER, 13));
    EXPECT_FALSE(rt.keyboard.wait(1000));
    EXPECT_TRUE(rt.keyboard.wait(1000));
    EXPECT_EQ(s.time.clock.now - s.keys.start, 1500);
    EXPECT_EQ(rt.keyboard.getch(), 13);
}

TEST(KeyboardScripted, GetcheEchoesTheCharacterOnly) {
    ScriptKeysScope s;
    Runtime& rt = s.rt;
    s.keys.type_text("q").type(key_word(ks::DOWN, 0));
    StdoutCapture out;
    EXPECT_EQ(console_getche(rt.console), 'q');
    EXPECT_EQ(console_getche(rt.console), 0);
    EXPECT_EQ(console_getche(rt.console), ks::DOWN);
    EXPECT_EQ(out.text(), "q");
}

TEST(KeyboardScripted, FlushKeepsScriptedKeys) {
    ScriptKeysScope s;
    Runtime& rt = s.rt;
    s.keys.type_text("k");
    rt.keyboard.flush();
    EXPECT_EQ(rt.keyboard.getch(), 'k');
}

TEST(KeyboardPiped, BytesComeInOrderWithLineFeedAsEnter) {
    PipeKeys pipe;
    Runtime& rt = pipe.rt;
    pipe.type("aB\n\x7f\x1b[A");
    rt.keyboard.flush();  // piped keys are never discarded
    const int expected[] = {'a', 'B', 13, 0x7f, 0x1b, '[', 'A'};
    for (int c : expected) EXPECT_EQ(rt.keyboard.getch(), c);
    pipe.type("z\n");
    EXPECT_EQ(rt.keyboard.read_word(), key_word(0x2C, 'z'));
    EXPECT_EQ(rt.keyboard.read_word(), key_word(ks::ENTER, 13));
}

TEST(KeyboardPiped, CrLfIsOneEnter) {
    PipeKeys pipe;
    Runtime& rt = pipe.rt;
    pipe.type("a\r\nb\r");
    const int expected[] = {'a', 13, 'b', 13};
    for (int c : expected) EXPECT_EQ(rt.keyboard.getch(), c);
    pipe.type("\n\r\r\n");  // the LF ends the same line as the CR before it
    EXPECT_EQ(rt.keyboard.getch(), 13);
    EXPECT_EQ(rt.keyboard.getch(), 13);
    EXPECT_FALSE(rt.keyboard.wait(0));
}

TEST(KeyboardPiped, AtEndNoKeyWaitsAndAReadCallsEndHandler) {
    PipeKeys pipe;
    Runtime& rt = pipe.rt;
    EndThrows ends(rt);
    pipe.type("x");
    EXPECT_TRUE(rt.keyboard.hit());
    EXPECT_EQ(rt.keyboard.getch(), 'x');
    EXPECT_FALSE(rt.keyboard.wait(5));  // still open, nothing typed
    pipe.close_writer();
    EXPECT_FALSE(rt.keyboard.hit());
    EXPECT_FALSE(rt.keyboard.wait(20));
    EXPECT_THROW(rt.keyboard.getch(), InputEnded);
}

// The terminal's decoder, fed through a pipe (key and line modes do nothing without a terminal).
struct TerminalOnPipe {
    int fds[2] = {-1, -1};
    Tty tty{quiet_signals()};  // none opened: key mode does nothing
    KeyboardFd keys{true, tty, quiet_signals()};
    TerminalOnPipe() {
        EXPECT_EQ(pipe(fds), 0);
        keys.use(fds[0]);
    }
    ~TerminalOnPipe() {
        close(fds[0]);
        if (fds[1] >= 0) close(fds[1]);
    }
    void type(const std::string& bytes) { ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), ssize_t(bytes.size())); }
    uint16_t next() { return keys.wait(-1) ? keys.read() : 0xFFFF; }
};

TEST(KeyboardTerminal, SequencesDecodeAcrossReadsAndLoneEscArrives) {
    TerminalOnPipe t;
    t.type("\x1b[");
    EXPECT_FALSE(t.keys.wait(0));  // the rest may still come
    t.type("5~a");
    EXPECT_EQ(t.next(), key_word(ks::PGUP, 0));
    EXPECT_EQ(t.next(), key_word(0x1E, 'a'));
    t.type("\x1b");
    EXPECT_EQ(t.next(), key_word(ks::ESC, 27));  // after the Esc time
    t.type("\n");
    EXPECT_EQ(t.next(), key_word(ks::ENTER, 13));
}

TEST(KeyboardTerminal, FlushDropsTypedAhead) {
    TerminalOnPipe t;
    t.type("abc");
    EXPECT_TRUE(t.keys.wait(-1));
    t.keys.flush();
    EXPECT_FALSE(t.keys.wait(0));
}
}  // namespace
