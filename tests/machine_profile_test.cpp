/*
 * Checks how a machine's settings are read from a key = value text file, looked up by machine name
 * and listed. The reading tests write a profile into a scratch directory and compare either the
 * filled MachineProfile or the exact error text. The lookup test builds two directories and passes
 * them in order, the user's before the shop's, so that precedence can be seen in which device
 * comes back. Loading reports one error for the name asked for, while listing collects the errors
 * of bad files and still returns the good profiles.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "stripper/machine_profile.h"
#include "support/temp_files.h"

using namespace veltra;

namespace {

// Each call rewrites the same haas1.conf, whose base name becomes the profile's name. The outcome
// goes to ok and error, so a caller must look at ok before relying on the returned profile.
MachineProfile read_text(const TempDir& dir, const std::string& text, std::string& error, bool& ok) {
    std::string path = dir.file("haas1.conf");
    write_file(path, text);
    MachineProfile p;
    ok = machine_profile_read(path, p, error);
    return p;
}

TEST(MachineProfile, AGoodProfileGivesEveryKey) {
    TempDir dir;
    std::string error;
    bool ok = false;
    // The values also cover the reader's leniencies: XonXoff in mixed case, a leader without a
    // byte, which falls back to 0, and an indented last line, which continues restart_retract as a
    // second block.
    MachineProfile p = read_text(dir,
                                 "# a 4800 7E2 control with a NUL leader\n"
                                 "device = /dev/ttyUSB0\n"
                                 "stty = 4800 cs7 parenb -parodd cstopb\n"
                                 "flow = XonXoff\n"
                                 "end_of_block = lf\n"
                                 "leader = 120\n"
                                 "trailer = 20 0x7F\n"
                                 "char_delay_ms = 2\n"
                                 "line_delay_ms = 50\n"
                                 "strip_parens = yes\n"
                                 "upper_case = no\n"
                                 "receive_dir = /srv/cnc/haas1\n"
                                 "receive_idle = none\n"
                                 "receive_name = time\n"
                                 "log = /var/log/veltra.log\n"
                                 "restart_retract = G91 G28 Z0\n"
                                 "  G90\n",
                                 error, ok);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(p.name, "haas1");
    EXPECT_EQ(p.device, "/dev/ttyUSB0");
    EXPECT_EQ(p.stty, "4800 cs7 parenb -parodd cstopb");
    EXPECT_EQ(p.flow, SerialFlow::XonXoff);
    EXPECT_EQ(p.wire.end_of_block, WireFormat::EndOfBlock::Lf);
    EXPECT_EQ(p.wire.leader_count, 120u);
    EXPECT_EQ(p.wire.leader_byte, 0);
    EXPECT_EQ(p.wire.trailer_count, 20u);
    EXPECT_EQ(p.wire.trailer_byte, 0x7F);
    EXPECT_EQ(p.wire.char_delay_ms, 2u);
    EXPECT_EQ(p.wire.line_delay_ms, 50u);
    EXPECT_TRUE(p.wire.strip_parens);
    EXPECT_FALSE(p.wire.upper_case);
    // The reader adds the closing slash that the file's value lacks.
    EXPECT_EQ(p.receive_dir, "/srv/cnc/haas1/");
    // The word none is stored as zero seconds.
    EXPECT_EQ(p.receive_idle, 0.0);
    EXPECT_EQ(p.receive_naming, ReceiveNaming::Time);
    EXPECT_EQ(p.log, "/var/log/veltra.log");
    EXPECT_EQ(p.restart_retract, (std::vector<std::string>{"G91 G28 Z0", "G90"}));
}

TEST(MachineProfile, AnEmptyProfileChangesNothing) {
    TempDir dir;
    std::string error;
    bool ok = false;
    MachineProfile p = read_text(dir, "# nothing set\n\n", error, ok);
    ASSERT_TRUE(ok) << error;
    // These fields can be unset, which is how a key missing from the file is told from one that
    // was given.
    EXPECT_FALSE(p.device || p.stty || p.flow || p.log || p.receive_dir);
    EXPECT_TRUE(p.wire.plain());
}

TEST(MachineProfile, ABadLineIsRefusedWithItsFileAndLine) {
    struct Case {
        const char* text;
        const char* error;  // after "FILE:"
    } cases[] = {
        {"device = /dev/ttyS1\n\n# speed\nbaudrate = 9600\n", "4: unknown key 'baudrate'"},
        {"flow = xon\n", "1: bad value 'xon' for flow (xonxoff, rtscts or none)"},
        {"end_of_block = crcr\n", "1: bad value 'crcr' for end_of_block (crlf, lf or cr)"},
        {"leader = many\n", "1: bad value 'many' for leader (a count up to 10000, and a byte)"},
        {"leader = 20 0x100\n", "1: bad value '20 0x100' for leader (a count up to 10000, and a byte)"},
        {"char_delay_ms = -1\n", "1: bad value '-1' for char_delay_ms (milliseconds up to 10000)"},
        {"strip_parens = true\n", "1: bad value 'true' for strip_parens (yes or no)"},
        {"receive_idle = 1e300\n", "1: bad value '1e300' for receive_idle (seconds from 0 to 86400, or none)"},
        {"receive_name = number\n", "1: bad value 'number' for receive_name (onumber or time)"},
        {"stty = 9600\nstty = 4800\n", "2: key 'stty' given twice"},
        {"[haas]\ndevice = /dev/ttyS0\n", "2: sections are not used ('[haas]')"},
        {"device /dev/ttyS0\n", "1: not a key = value line"},
        {"flow = rtscts\nupper_case = maybe\nbaudrate = 1\n", "2: bad value 'maybe' for upper_case (yes or no)"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        std::string error;
        // Starts as true, so a reader that failed to report the refusal would be caught.
        bool ok = true;
        read_text(dir, c.text, error, ok);
        EXPECT_FALSE(ok) << c.text;
        EXPECT_EQ(error, dir.file("haas1.conf") + ":" + c.error) << c.text;
    }
}

TEST(MachineProfile, FoundInTheUsersDirectoryBeforeTheSystems) {
    TempDir dir;
    // Without the first argument the user's directory is built from the home directory under
    // .config; with it, home is not used. The system's directory comes last in both cases.
    EXPECT_EQ(machine_profile_dirs(nullptr, "/home/me"),
              (std::vector<std::string>{"/home/me/.config/veltra/machines", "/etc/veltra/machines"}));
    EXPECT_EQ(machine_profile_dirs("/xdg", "/home/me"), (std::vector<std::string>{"/xdg/veltra/machines", "/etc/veltra/machines"}));
    std::string mine = dir.file("mine"), shop = dir.file("shop");
    mkdir(mine.c_str(), 0700);
    mkdir(shop.c_str(), 0700);
    // haas1 stands in both directories with different devices, so the device that is loaded tells
    // which file won.
    write_file(mine + "/haas1.conf", "device = /dev/ttyUSB1\n");
    write_file(shop + "/haas1.conf", "device = /dev/ttyS0\n");
    write_file(shop + "/mazak.conf", "device = tcp:10.0.0.5:4001\nstty = 9600 cs8\nflow = rtscts\n");
    write_file(shop + "/broken.conf", "speed = 9600\n");
    MachineProfile p;
    std::string error;
    ASSERT_TRUE(machine_profile_load("haas1", {mine, shop}, p, error)) << error;
    EXPECT_EQ(p.device, "/dev/ttyUSB1");
    EXPECT_FALSE(machine_profile_load("okuma", {mine, shop}, p, error));
    // The message names the directories in the order they were searched.
    EXPECT_EQ(error, "no machine profile 'okuma' (looked in " + mine + ", " + shop + ")");
    EXPECT_FALSE(machine_profile_load("../haas1", {mine, shop}, p, error));

    std::vector<std::string> errors;
    // Each entry is the name, a tab, the device, a tab and the line settings; haas1 sets none, so
    // its entry ends in a tab. The shop's haas1 is hidden by the user's and appears just once.
    EXPECT_EQ(machine_profile_list({mine, shop}, errors),
              (std::vector<std::string>{"haas1\t/dev/ttyUSB1\t", "mazak\ttcp:10.0.0.5:4001\t9600 cs8, flow rtscts"}));
    // The broken profile is left out of the list and reported here, without stopping the others.
    EXPECT_EQ(errors, (std::vector<std::string>{shop + "/broken.conf:1: unknown key 'speed'"}));
}

}  // namespace
