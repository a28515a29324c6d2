// The command line of veltra: switches, names, and how parsing ends.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "pc/term/console.h"
#include "stripper/veltra.h"
#include "tests/support/script_keys.h"

using namespace veltra;

namespace {

// One command line without the program's name, and what parsing must leave: how it ended, both
// names, and the four switches as 0 or 1.
struct ArgsCase {
    std::vector<std::string> args;
    CommandLineEnd end;
    std::string source, target;
    int go, print_source, print_target, xmit;
};

// Names the case by its command line, cut short, so test names stay readable.
void PrintTo(const ArgsCase& c, std::ostream* os) {
    std::string line;
    for (const auto& a : c.args) line += (line.empty() ? "" : " ") + a.substr(0, 20);
    *os << line;
}

class VeltraArgs : public ::testing::TestWithParam<ArgsCase> {
protected:
    ScriptKeysScope keys;  // none typed unless a test types them; holds pass on the fake clock
    Runtime& rt = keys.rt;
    void SetUp() override {
        keys.test.console_screen = true;  // the warnings are seen on the model, not told on stderr
        // A warning opens a window during parsing, so the window system must be up before parse is
        // called.
        wn_init(rt.windows);
    }
    void TearDown() override { wn_exit(rt.windows); }

    // Builds the argc and argv that main would get, with the program's name first.
    ParsedArgs parse(const std::vector<std::string>& args) {
        std::vector<std::string> copy{"veltra"};
        copy.insert(copy.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // The pointers are taken only once copy is complete, because adding a string could move
        // the others. copy must outlive the call, since argv owns nothing.
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        // The count includes the program's name but not the closing null pointer.
        return parse_args(rt, int(copy.size()), argv.data());
    }
};

// The settings are checked even when parsing ends early, since what came before the stop must be
// kept: {"/G", "/?", "part.nc"} ends in Help with go set and no source name, and {"a", "b", "c"}
// keeps its first two names.
TEST_P(VeltraArgs, SettingsFollowTheArguments) {
    const ArgsCase& c = GetParam();
    ParsedArgs parsed = parse(c.args);
    const Settings& s = parsed.settings;
    EXPECT_EQ(parsed.end, c.end);
    EXPECT_EQ(std::string(s.source_name), c.source);
    EXPECT_EQ(std::string(s.target_name), c.target);
    EXPECT_EQ(int(s.go_at_once), c.go);
    EXPECT_EQ(int(s.print_source), c.print_source);
    EXPECT_EQ(int(s.print_target), c.print_target);
    EXPECT_EQ(int(s.transmit), c.xmit);
}

// A name without an extension gets a final dot, and a dot in a directory doesn't count:
// "job.2024/x" becomes "job.2024/x.", while "com1" stays as it is. /X fills an empty target with
// COM1, so a second name after it is one too many, but a target given before it stays. "/G" is a
// switch, yet "/g/a" is a name. The last two rows are the length limit: VELTRA_NAME_MAX characters
// are refused, one fewer is taken and still gets its dot.
INSTANTIATE_TEST_SUITE_P(
    Table, VeltraArgs,
    ::testing::Values(
        ArgsCase{{"-g"}, CommandLineEnd::Done, "", "", 1, 0, 0, 0},
        ArgsCase{{"/g"}, CommandLineEnd::Done, "", "", 1, 0, 0, 0},
        ArgsCase{{"/Go"}, CommandLineEnd::Done, "", "", 1, 0, 0, 0},
        ArgsCase{{"/PST"}, CommandLineEnd::Done, "", "", 0, 1, 0, 0},
        ArgsCase{{"/pt"}, CommandLineEnd::Done, "", "", 0, 0, 1, 0},
        ArgsCase{{"/P"}, CommandLineEnd::Done, "", "", 0, 0, 0, 0},
        ArgsCase{{"/PX"}, CommandLineEnd::Done, "", "", 0, 0, 0, 0},
        ArgsCase{{"PART"}, CommandLineEnd::Done, "PART.", "", 0, 0, 0, 0},
        ArgsCase{{"..\\PART"}, CommandLineEnd::Done, "..\\PART.", "", 0, 0, 0, 0},
        ArgsCase{{"job.2024/x"}, CommandLineEnd::Done, "job.2024/x.", "", 0, 0, 0, 0},
        ArgsCase{{"my part.nc", "my part"}, CommandLineEnd::Done, "my part.nc", "my part.", 0, 0, 0, 0},
        ArgsCase{{"part.nc", "out"}, CommandLineEnd::Done, "part.nc", "out.", 0, 0, 0, 0},
        ArgsCase{{"part.nc", "com1"}, CommandLineEnd::Done, "part.nc", "com1", 0, 0, 0, 0},
        ArgsCase{{"part.nc", "COM1.TXT"}, CommandLineEnd::Done, "part.nc", "COM1.TXT", 0, 0, 0, 0},
        ArgsCase{{"/X", "part.nc"}, CommandLineEnd::Done, "part.nc", "COM1", 0, 0, 0, 1},
        ArgsCase{{"/X", "part.nc", "out.274"}, CommandLineEnd::TooManyNames, "part.nc", "COM1", 0, 0, 0, 1},
        ArgsCase{{"part.nc", "out.274", "/X"}, CommandLineEnd::Done, "part.nc", "out.274", 0, 0, 0, 1},
        ArgsCase{{"a", "b", "c"}, CommandLineEnd::TooManyNames, "a.", "b.", 0, 0, 0, 0},
        ArgsCase{{"/q", "part.nc"}, CommandLineEnd::Done, "part.nc", "", 0, 0, 0, 0},
        ArgsCase{{"/G", "/?", "part.nc"}, CommandLineEnd::Help, "", "", 1, 0, 0, 0},
        ArgsCase{{"-?"}, CommandLineEnd::Help, "", "", 0, 0, 0, 0},
        ArgsCase{{"?x"}, CommandLineEnd::Help, "", "", 0, 0, 0, 0},
        ArgsCase{{"--help"}, CommandLineEnd::Help, "", "", 0, 0, 0, 0},
        ArgsCase{{"part.nc", "-h"}, CommandLineEnd::Help, "part.nc", "", 0, 0, 0, 0},
        ArgsCase{{"/h", "part.nc"}, CommandLineEnd::Done, "part.nc", "", 0, 0, 0, 0},  // the illegal-switch warning
        ArgsCase{{"/tmp/part.nc", "/G"}, CommandLineEnd::Done, "/tmp/part.nc", "", 1, 0, 0, 0},
        ArgsCase{{"/no-such-dir/part.nc"}, CommandLineEnd::Done, "/no-such-dir/part.nc", "", 0, 0, 0, 0},
        ArgsCase{{"part.nc", "/mnt/cnc/part.274", "/G"}, CommandLineEnd::Done, "part.nc", "/mnt/cnc/part.274", 1, 0, 0, 0},
        ArgsCase{{"/X", "/dev/ttyS0/x"}, CommandLineEnd::Done, "/dev/ttyS0/x.", "COM1", 0, 0, 0, 1},
        ArgsCase{{"/G", "/g/a", "/p/t", "/PS/x"}, CommandLineEnd::TooManyNames, "/g/a.", "/p/t.", 1, 0, 0, 0},
        ArgsCase{{std::string(VELTRA_NAME_MAX, 'x')}, CommandLineEnd::NameTooLong, "", "", 0, 0, 0, 0},
        ArgsCase{{std::string(VELTRA_NAME_MAX - 1, 'x')}, CommandLineEnd::Done, std::string(VELTRA_NAME_MAX - 1, 'x') + ".",
                 "", 0, 0, 0, 0}));

// The wait runs on the fake clock, so the time held is the difference between two readings of it
// and the test itself doesn't take five seconds.
TEST_F(VeltraArgs, IllegalSwitchShowsItsLetterForFiveSeconds) {
    int64_t start = keys.time.clock.now;
    EXPECT_EQ(parse({"/q"}).end, CommandLineEnd::Done);
    int64_t held = keys.time.clock.now - start;
    EXPECT_GT(held, 5000);
    EXPECT_LE(held, 6000);
    EXPECT_EQ(wn_top(rt.windows), nullptr);  // the warning window is gone again
}

TEST_F(VeltraArgs, IllegalSwitchWarningEndsOnEnter) {
    // Enter comes as the bare character code 13, ready one second after the script's start.
    keys.keys.at(1000, 13);
    int64_t start = keys.time.clock.now;
    // Two illegal switches give two warnings in turn. Enter ends the first at 1000 ms and is used
    // up by it, so the second finds no key and the total lies between 6000 and 7000 ms.
    EXPECT_EQ(parse({"/q", "/z"}).end, CommandLineEnd::Done);
    int64_t held = keys.time.clock.now - start;
    EXPECT_GT(held, 1000 + 5000);  // the second warning holds its full time
    EXPECT_LE(held, 1000 + 6000);
}

TEST_F(VeltraArgs, WarningWindowThatCannotOpenEndsParsing) {
    // Only the next window open fails; the count is back at 0 after it.
    keys.test.fail_opens = 1;
    ParsedArgs parsed = parse({"/q", "part.nc"});
    EXPECT_EQ(parsed.end, CommandLineEnd::Stopped);
    // Parsing stopped at "/q", so the name after it was never stored.
    EXPECT_STREQ(parsed.settings.source_name, "");
}

}  // namespace
