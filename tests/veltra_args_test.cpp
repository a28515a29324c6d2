// The command line of veltra: switches, names, and how parsing ends.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "stripper/veltra.h"
#include "tests/support/script_keys.h"

namespace {

struct ArgsCase {
    std::vector<std::string> args;
    ArgsEnd end;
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
    void SetUp() override {
        video_reset();
        wn_init();
    }
    void TearDown() override { wn_exit(); }

    ParsedArgs parse(const std::vector<std::string>& args) {
        std::vector<std::string> copy{"veltra"};
        copy.insert(copy.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        return parse_args(int(copy.size()), argv.data());
    }
};

TEST_P(VeltraArgs, SettingsFollowTheArguments) {
    ScriptKeysScope keys;  // an illegal switch holds its warning on the fake clock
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

INSTANTIATE_TEST_SUITE_P(
    Table, VeltraArgs,
    ::testing::Values(
        ArgsCase{{"-g"}, ArgsEnd::DONE, "", "", 1, 0, 0, 0},
        ArgsCase{{"/g"}, ArgsEnd::DONE, "", "", 1, 0, 0, 0},
        ArgsCase{{"/Go"}, ArgsEnd::DONE, "", "", 1, 0, 0, 0},
        ArgsCase{{"/PST"}, ArgsEnd::DONE, "", "", 0, 1, 0, 0},
        ArgsCase{{"/pt"}, ArgsEnd::DONE, "", "", 0, 0, 1, 0},
        ArgsCase{{"/P"}, ArgsEnd::DONE, "", "", 0, 0, 0, 0},
        ArgsCase{{"/PX"}, ArgsEnd::DONE, "", "", 0, 0, 0, 0},
        ArgsCase{{"PART"}, ArgsEnd::DONE, "PART.", "", 0, 0, 0, 0},
        ArgsCase{{"..\\PART"}, ArgsEnd::DONE, "..\\PART", "", 0, 0, 0, 0},
        ArgsCase{{"part.nc", "out"}, ArgsEnd::DONE, "part.nc", "out.", 0, 0, 0, 0},
        ArgsCase{{"part.nc", "com1"}, ArgsEnd::DONE, "part.nc", "com1", 0, 0, 0, 0},
        ArgsCase{{"part.nc", "COM1.TXT"}, ArgsEnd::DONE, "part.nc", "COM1.TXT", 0, 0, 0, 0},
        ArgsCase{{"/X", "part.nc"}, ArgsEnd::DONE, "part.nc", "COM1", 0, 0, 0, 1},
        ArgsCase{{"/X", "part.nc", "out.274"}, ArgsEnd::TOO_MANY_NAMES, "part.nc", "COM1", 0, 0, 0, 1},
        ArgsCase{{"part.nc", "out.274", "/X"}, ArgsEnd::DONE, "part.nc", "out.274", 0, 0, 0, 1},
        ArgsCase{{"a", "b", "c"}, ArgsEnd::TOO_MANY_NAMES, "a.", "b.", 0, 0, 0, 0},
        ArgsCase{{"/q", "part.nc"}, ArgsEnd::DONE, "part.nc", "", 0, 0, 0, 0},
        ArgsCase{{"/G", "/?", "part.nc"}, ArgsEnd::HELP, "", "", 1, 0, 0, 0},
        ArgsCase{{"-?"}, ArgsEnd::HELP, "", "", 0, 0, 0, 0},
        ArgsCase{{"?x"}, ArgsEnd::HELP, "", "", 0, 0, 0, 0},
        ArgsCase{{"--help"}, ArgsEnd::HELP, "", "", 0, 0, 0, 0},
        ArgsCase{{"/tmp/part.nc", "/G"}, ArgsEnd::DONE, "/tmp/part.nc", "", 1, 0, 0, 0},
        ArgsCase{{"/no-such-dir/part.nc"}, ArgsEnd::DONE, "", "", 0, 0, 0, 0},
        ArgsCase{{std::string(VELTRA_NAME_MAX, 'x')}, ArgsEnd::NAME_TOO_LONG, "", "", 0, 0, 0, 0},
        ArgsCase{{std::string(VELTRA_NAME_MAX - 1, 'x')}, ArgsEnd::DONE, std::string(VELTRA_NAME_MAX - 1, 'x') + ".",
                 "", 0, 0, 0, 0}));

TEST_F(VeltraArgs, IllegalSwitchShowsItsLetterForFiveSeconds) {
    ScriptKeysScope keys;
    int64_t start = keys.time.clock.now;
    EXPECT_EQ(parse({"/q"}).end, ArgsEnd::DONE);
    int64_t held = keys.time.clock.now - start;
    EXPECT_GT(held, 5000);
    EXPECT_LE(held, 6000);
    EXPECT_EQ(wn_top(), nullptr);  // the warning window is gone again
}

TEST_F(VeltraArgs, IllegalSwitchWarningEndsOnEnter) {
    ScriptKeysScope keys;
    keys.keys.at(1000, 13);
    int64_t start = keys.time.clock.now;
    EXPECT_EQ(parse({"/q", "/z"}).end, ArgsEnd::DONE);
    int64_t held = keys.time.clock.now - start;
    EXPECT_GT(held, 1000 + 5000);  // the second warning holds its full time
    EXPECT_LE(held, 1000 + 6000);
}

TEST_F(VeltraArgs, WarningWindowThatCannotOpenEndsParsing) {
    ScriptKeysScope keys;
    wn_fail_next_opens(1);
    ParsedArgs parsed = parse({"/q", "part.nc"});
    EXPECT_EQ(parsed.end, ArgsEnd::WARNING_FAILED);
    EXPECT_STREQ(parsed.settings.source_name, "");
}

}  // namespace
