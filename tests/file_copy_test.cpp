// The whole-file copy: every byte of files of any size, after what the writer already
// holds, into a regular file (inside the kernel) and into a pipe (by reads and
// writes), with the source's digest taken on the way; a failed write and a failed
// read are told apart.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "pc/dos/file_copy.h"
#include "tests/support/temp_files.h"
#include "tests/support/quiet_signals.h"

namespace {

// Bytes that differ from block to block, with a Ctrl-Z and line ends among them.
std::string bytes_of(size_t size) {
    std::string bytes;
    for (uint32_t i = 0; bytes.size() < size; ++i) bytes += char((i * 7919u) % 251u);
    return bytes;
}

TEST(FileCopy, EveryByteAfterWhatTheWriterHolds) {
    const size_t sizes[] = {0, 1, 65536, 9 * 1024 * 1024 + 7};
    for (size_t size : sizes) {
        for (const std::string head : {"", "held\r\n"}) {
            TempDir dir;
            const std::string bytes = bytes_of(size);
            write_file(dir.file("from"), bytes);
            int from = open(dir.file("from").c_str(), O_RDONLY);
            ASSERT_GE(from, 0);
            DosWriter out{quiet_signals()};
            ASSERT_TRUE(out.open(dir.file("to").c_str()));
            out.write_raw(head.data(), head.size());
            Digester digest, expected;
            expected.add(bytes.data(), bytes.size());
            FileCopy copy = file_copy(from, out, &digest);
            EXPECT_EQ(copy.end, FileCopy::End::Done) << size;
            EXPECT_EQ(copy.bytes, size);
            EXPECT_EQ(digest.digest(), expected.digest()) << size << " bytes: the digest is the source's";
            out.write_raw("!", 1);
            EXPECT_TRUE(out.close());
            EXPECT_EQ(lseek(from, 0, SEEK_CUR), 0) << "the source's position moved";
            close(from);
            EXPECT_TRUE(read_file(dir.file("to")) == head + bytes + "!") << size << " bytes after '" << head << "'";
        }
    }
}

// A pipe takes no copy inside the kernel: the bytes go by reads and writes.
TEST(FileCopy, IntoAPipeByReadsAndWrites) {
    TempDir dir;
    const std::string bytes = bytes_of(3 * 1024 * 1024 + 11);
    write_file(dir.file("from"), bytes);
    int from = open(dir.file("from").c_str(), O_RDONLY);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::string got;
    std::thread reader([&] {
        char block[65536];
        for (ssize_t n; (n = read(ends[0], block, sizeof block)) > 0;) got.append(block, size_t(n));
    });
    DosWriter out{quiet_signals()};
    DosWriter::How how;
    how.follow_links = true;  // the descriptor's name is a link to the pipe
    bool opened = out.open(("/proc/self/fd/" + std::to_string(ends[1])).c_str(), how).ok();
    close(ends[1]);
    Digester digest, expected;
    expected.add(bytes.data(), bytes.size());
    FileCopy copy = opened ? file_copy(from, out, &digest) : FileCopy{};
    EXPECT_TRUE(out.close());
    reader.join();
    close(ends[0]);
    close(from);
    ASSERT_TRUE(opened);
    EXPECT_EQ(copy.end, FileCopy::End::Done);
    EXPECT_EQ(copy.bytes, bytes.size());
    EXPECT_TRUE(got == bytes);
    EXPECT_EQ(digest.digest(), expected.digest());
}

TEST(FileCopy, AFailedWriteAndAFailedReadAreToldApart) {
    TempDir dir;
    write_file(dir.file("from"), bytes_of(200000));
    int from = open(dir.file("from").c_str(), O_RDONLY);
    DosWriter full{quiet_signals()};
    ASSERT_TRUE(full.open("/dev/full"));
    FileCopy copy = file_copy(from, full);
    EXPECT_EQ(copy.end, FileCopy::End::WriteFailed);
    EXPECT_EQ(copy.error, ENOSPC);
    close(from);

    int dir_fd = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);  // reads fail: EISDIR
    DosWriter out{quiet_signals()};
    ASSERT_TRUE(out.open(dir.file("to").c_str()));
    copy = file_copy(dir_fd, out);
    EXPECT_EQ(copy.end, FileCopy::End::ReadFailed);
    EXPECT_EQ(copy.error, EISDIR);
    close(dir_fd);
}

}  // namespace
