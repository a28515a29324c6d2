#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "pc/devices/serial.h"
#include "support/temp_files.h"

namespace {

class Serial : public ::testing::Test {
protected:
    void TearDown() override {
        serial_close();
        unsetenv("VELTRA_AUX");
    }
    TempDir dir;
};

TEST_F(Serial, AMissingDeviceFailsWithEnoentAndStaysFailed) {
    setenv("VELTRA_AUX", "/nonexistent/x", 1);
    EXPECT_FALSE(serial_write("%\r\n", 3));
    EXPECT_EQ(serial_error(), ENOENT);
    EXPECT_STREQ(serial_path(), "/nonexistent/x");
    EXPECT_FALSE(serial_write("N1", 2));
    EXPECT_EQ(serial_error(), ENOENT);
    serial_close();  // a fresh start afterwards
    EXPECT_EQ(serial_error(), 0);

    std::string missing = dir.file("COM1");  // a device is never created
    setenv("VELTRA_AUX", missing.c_str(), 1);
    EXPECT_FALSE(serial_write("%", 1));
    EXPECT_EQ(serial_error(), ENOENT);
    EXPECT_NE(access(missing.c_str(), F_OK), 0);
}

TEST_F(Serial, DefaultsToTheFirstSerialPort) {
    unsetenv("VELTRA_AUX");
    EXPECT_STREQ(serial_path(), "/dev/ttyS0");
}

TEST_F(Serial, AnExistingFileGetsTheBytesUntranslated) {
    std::string aux = dir.file("aux");
    write_file(aux, "");
    setenv("VELTRA_AUX", aux.c_str(), 1);
    EXPECT_TRUE(serial_write("%\r\n", 3));
    EXPECT_TRUE(serial_write("N1\n\x1a\r", 5));
    EXPECT_EQ(read_file(aux), "%\r\nN1\n\x1a\r");  // there before close: no buffering
    serial_close();
}

TEST_F(Serial, AFifoWithoutAReaderFailsInsteadOfWaiting) {
    std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    setenv("VELTRA_AUX", fifo.c_str(), 1);
    EXPECT_FALSE(serial_write("%", 1));
    EXPECT_EQ(serial_error(), ENXIO);
}

TEST_F(Serial, AReaderThatGoesAwayGivesEpipeNotASignal) {
    std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    setenv("VELTRA_AUX", fifo.c_str(), 1);
    ASSERT_TRUE(serial_write("N10\r\n", 5));
    char buf[8];
    EXPECT_EQ(read(reader, buf, sizeof buf), 5);
    close(reader);
    EXPECT_FALSE(serial_write("N20\r\n", 5));
    EXPECT_EQ(serial_error(), EPIPE);
}

}  // namespace
