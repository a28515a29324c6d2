#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pty.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "pc/process/lifecycle.h"
#include "pc/devices/serial.h"
#include "pc/devices/tty_line.h"
#include "pc/input/keyboard.h"
#include "tests/support/ignored_signal.h"
#include "support/script_keys.h"
#include "support/temp_files.h"

namespace {
// The runtime whose line the cases send on.
TestRuntime g_devices;
SerialPort& g_serial = g_devices.rt.serial;

class Serial : public ::testing::Test {
protected:
    void TearDown() override { g_serial.close(); }
    void use(const std::string& path) {
        SerialSettings line;
        line.path = path;
        g_serial.configure(line, nullptr);
    }
    TempDir dir;
};

TEST_F(Serial, AMissingDeviceFailsWithEnoentAndStaysFailed) {
    use("/nonexistent/x");
    EXPECT_FALSE(g_serial.write("%\r\n", 3));
    EXPECT_EQ(g_serial.error(), ENOENT);
    EXPECT_STREQ(g_serial.path(), "/nonexistent/x");
    EXPECT_FALSE(g_serial.write("N1", 2));
    EXPECT_EQ(g_serial.error(), ENOENT);
    g_serial.close();  // a fresh start afterwards
    EXPECT_EQ(g_serial.error(), 0);

    std::string missing = dir.file("COM1");  // a device is never created
    use(missing);
    EXPECT_FALSE(g_serial.write("%", 1));
    EXPECT_EQ(g_serial.error(), ENOENT);
    EXPECT_NE(access(missing.c_str(), F_OK), 0);
}

TEST_F(Serial, DefaultsToTheFirstSerialPort) {
    g_serial.close();
    EXPECT_STREQ(g_serial.path(), "/dev/ttyS0");
}

TEST_F(Serial, AnExistingFileGetsTheBytesUntranslated) {
    std::string aux = dir.file("aux");
    write_file(aux, "");
    use(aux);
    EXPECT_TRUE(g_serial.write("%\r\n", 3));
    EXPECT_TRUE(g_serial.write("N1\n\x1a\r", 5));
    EXPECT_EQ(read_file(aux), "%\r\nN1\n\x1a\r");  // there before close: no buffering
    g_serial.close();
}

TEST_F(Serial, AFifoWithoutAReaderFailsInsteadOfWaiting) {
    std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    use(fifo);
    EXPECT_FALSE(g_serial.write("%", 1));
    EXPECT_EQ(g_serial.error(), ENXIO);
}

TEST_F(Serial, AReaderThatGoesAwayGivesEpipeNotASignal) {
    IgnoredSignal pipe_signal(SIGPIPE);
    std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    use(fifo);
    ASSERT_TRUE(g_serial.write("N10\r\n", 5));
    char buf[8];
    EXPECT_EQ(read(reader, buf, sizeof buf), 5);
    close(reader);
    EXPECT_FALSE(g_serial.write("N20\r\n", 5));
    EXPECT_EQ(g_serial.error(), EPIPE);
}

}  // namespace

// The line's own behaviour on a pseudo-terminal: the drain after the last byte, Esc,
// a regular file standing for the device.
namespace {

struct Pty {
    int master = -1, slave = -1;
    std::string path;
    Pty() {
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) path = ttyname(slave);
    }
    ~Pty() {
        close(master);
        close(slave);
    }
};

// What the progress display was told, in order.
struct Seen : SerialObserver {
    std::vector<SerialStatus> statuses;
    void status(const SerialStatus& now) override { statuses.push_back(now); }
};

class SerialLine : public ::testing::Test {
protected:
    ScriptKeysScope keys;  // none typed unless a test types them
    Runtime& rt = keys.rt;
    void TearDown() override { rt.serial.close(); }
    // The driver's queue as the test sets it (a pseudo-terminal reports none): it
    // counts down as it is asked, or stays stuck.
    void open_line(SerialObserver* observer) {
        ASSERT_FALSE(pty.path.empty());
        SerialSettings line;
        line.path = pty.path;
        line.stop_key = 27;
        rt.serial.configure(line, observer, std::make_unique<TtyLine>(rt.signals, [this](int) {
                             return stuck || queue <= 0 ? queue : queue--;
                         }));
    }
    Pty pty;
    long queue = 0;
    bool stuck = false;
};

TEST_F(SerialLine, FinishedWhenTheDriversQueueIsEmptyShowingWhatIsStillQueued) {
    Seen seen;
    open_line(&seen);
    ASSERT_TRUE(rt.serial.write("%\r\nN1\r\n%\r\n", 11));
    queue = 3;
    EXPECT_TRUE(rt.serial.finish());
    EXPECT_EQ(queue, 0);
    std::vector<int64_t> queued;
    for (const SerialStatus& st : seen.statuses)
        if (st.queued >= 0) queued.push_back(st.queued);
    EXPECT_EQ(queued, (std::vector<int64_t>{3, 2, 1}));  // the probe counts down as it is asked
    EXPECT_EQ(rt.serial.bytes_out(), 11u);
}

TEST_F(SerialLine, EscWhileDrainingStopsAndCountsOnlyWhatLeft) {
    open_line(nullptr);
    ASSERT_TRUE(rt.serial.write("%\r\nN10 G01\r\n", 12));
    keys.keys.type(27);
    queue = 5;
    stuck = true;
    EXPECT_FALSE(rt.serial.finish());
    EXPECT_TRUE(rt.serial.stopped());
    EXPECT_EQ(rt.serial.bytes_out(), 7u);  // 5 of the 12 never left the driver
    EXPECT_FALSE(rt.serial.write("N20", 3));  // stopped: nothing more goes
}

TEST_F(SerialLine, OtherKeysTypedDuringASendStayTypedAhead) {
    open_line(nullptr);
    keys.keys.type('a').type('b');
    ASSERT_TRUE(rt.serial.write("%\r\n", 3));
    EXPECT_FALSE(rt.serial.stopped());
    EXPECT_EQ(rt.keyboard.getch(), 'a');
    EXPECT_EQ(rt.keyboard.getch(), 'b');
}

TEST_F(SerialLine, AFileStandingForTheDeviceHoldsExactlyWhatWasSent) {
    TempDir dir;
    std::string aux = dir.file("aux");
    write_file(aux, "an older, longer transfer that must not stay behind\n");
    SerialSettings line;
    line.path = aux;
    g_serial.configure(line, nullptr);
    ASSERT_TRUE(g_serial.write("%\r\n", 3));
    EXPECT_TRUE(g_serial.finish());  // a file needs no wait
    g_serial.close();
    EXPECT_EQ(read_file(aux), "%\r\n");
}

}  // namespace
