// The run against real files and real faults: exit statuses, the messages where
// they belong, and what the source and the backup hold afterwards.
#include <gtest/gtest.h>

#include <ostream>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "pc/term/console.h"
#include "pc/process/signals.h"
#include "pc/term/video.h"
#include "renumber/kordix.h"
#include "screen/screen.h"
#include "tests/support/kordix_child.h"
#include "tests/support/script_keys.h"

namespace {

const std::string SCRIPT = "%\r\nN5 G90\r\nN10 X1\r\nN500 G00\r\nN505 Y2\r\n%\r\n";
const std::string RENUMBERED = "%\r\nN0010  G90\r\nN0020  X1\r\nN0500  G00\r\nN0510  Y2\r\n%\r\n";

kordix::Settings settings(const std::string& source, const std::string& backup, bool keep_blocking, bool batch) {
    kordix::Settings value;
    std::snprintf(value.source_name, sizeof value.source_name, "%s", source.c_str());
    std::snprintf(value.backup_name, sizeof value.backup_name, "%s", backup.c_str());
    value.keep_blocking = keep_blocking;
    value.renumber_now = batch;
    return value;
}

std::string row_text(int row) {
    std::string text;
    for (int col = 0; col < VIDEO_COLS; ++col) text += char(video_get(row, col).ch);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// A scratch directory as the working directory, and the console text on the model.
class KordixRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(getcwd(cwd_, sizeof cwd_), cwd_);
        ASSERT_EQ(chdir(dir_.path().c_str()), 0);
        video_reset();
        console_force_screen(true);
        write_file("part.nc", SCRIPT);
    }
    void TearDown() override {
        console_force_screen(false);
        kordix::set_rewrite_path_for_test(nullptr);
        EXPECT_EQ(chdir(cwd_), 0);
    }
    int run(const char* backup, bool batch) { return kordix::renumber_run(settings("part.nc", backup, true, batch)); }

    ScriptKeysScope keys_;  // the holds of the interactive run pass on the fake clock
    TempDir dir_;
    char cwd_[4096];
};

struct FaultCase {
    const char* what;
    const char* source;   // written as part.nc ("" for none)
    const char* backup;   // the backup's name
    bool dev_full_backup; // the backup is a link to /dev/full
    bool dev_full_rewrite;
    int status;
    unsigned bells;
    std::vector<std::string> rows;  // rows 0 and 1 after a batch run
    std::string source_after;       // "-" for no such file
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.what; }

class KordixRunFaults : public KordixRun, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(KordixRunFaults, BatchRunEndsWithItsStatus) {
    const FaultCase& c = GetParam();
    if (*c.source == '\0') unlink("part.nc");
    if (*c.source != '\0') write_file("part.nc", c.source);
    if (c.dev_full_backup) {
        ASSERT_EQ(symlink("/dev/full", c.backup), 0);
    }
    if (c.dev_full_rewrite) kordix::set_rewrite_path_for_test("/dev/full");

    EXPECT_EQ(run(c.backup, true), c.status) << c.what;
    EXPECT_EQ(video_bell_count(), c.bells) << c.what;
    for (size_t r = 0; r < c.rows.size(); ++r) EXPECT_EQ(row_text(int(r)), c.rows[r]) << c.what;
    struct stat st;
    if (c.source_after == "-")
        EXPECT_NE(stat("part.nc", &st), 0) << c.what;
    else
        EXPECT_EQ(read_file("part.nc"), c.source_after) << c.what;
}

const char* const SAME_NAME = "part.nc";

INSTANTIATE_TEST_SUITE_P(
    Table, KordixRunFaults,
    ::testing::Values(
        FaultCase{"success", SCRIPT.c_str(), "part.org", false, false, 0, 0,
                  {"Renumbering source file...4 lines sucessfully renumbered.", ""}, RENUMBERED},
        FaultCase{"2: no source", "", "part.org", false, false, 2, 1,
                  {"Unable to open source file part.nc for reading.", "Terminating KORDIX."}, "-"},
        FaultCase{"3: no such directory", SCRIPT.c_str(), "nodir/part.org", false, false, 3, 1,
                  {"Unable to open backup file nodir/part.org for writing.", "Terminating KORDIX."}, SCRIPT},
        FaultCase{"3: the backup is the source", SCRIPT.c_str(), "./part.nc", false, false, 3, 1,
                  {"Unable to open backup file ./part.nc for writing.", "Terminating KORDIX."}, SCRIPT},
        FaultCase{"5: backup on a full disk", SCRIPT.c_str(), "full.org", true, false, 5, 1,
                  {"Error in closing backup file full.org...Terminating KORDIX.", ""}, SCRIPT},
        FaultCase{"8: no %", "N10 X\r\n", "part.org", false, false, 8, 0,
                  {"Unexpected End of File.  Expecting 1st \"%\".", ""}, "N10 X\r\n"},
        FaultCase{"10: one %", "%\r\nN1\r\n", "part.org", false, false, 10, 0,
                  {"Unexpected End of File:  Expecting 2nd \"%\".", ""}, "%\r\nN0010 \r\n"}));

TEST_F(KordixRun, FullDiskOnRewriteKeepsTheBackup) {
    kordix::set_rewrite_path_for_test("/dev/full");
    EXPECT_EQ(run("part.org", true), 12);
    EXPECT_EQ(video_bell_count(), 1u);
    EXPECT_EQ(row_text(0), "Error in writing source file part.nc.  Original is in part.org");
    EXPECT_EQ(row_text(1), "Terminating KORDIX.");
    EXPECT_EQ(read_file("part.org"), SCRIPT);
}

TEST_F(KordixRun, InteractiveMessagesUseRows23And24) {
    kordix::set_rewrite_path_for_test("/dev/full");
    pos_cursor(23, 17);
    EXPECT_EQ(run("part.org", false), 12);
    EXPECT_EQ(row_text(23), std::string(17, ' ') + "Error in writing source file part.nc.  Original is in part.org");
    EXPECT_EQ(row_text(24), std::string(17, ' ') + "Terminating KORDIX.");
}

TEST_F(KordixRun, InteractiveSuccessLeavesTheLineEmpty) {
    pos_cursor(23, 17);
    EXPECT_EQ(run("part.org", false), 0);
    EXPECT_EQ(row_text(23), "");
    EXPECT_EQ(read_file("part.nc"), RENUMBERED);
    EXPECT_EQ(read_file("part.org"), SCRIPT);
}

// The program as batch files start it: the exact bytes of both streams.
TEST(KordixBatch, WholeRunThroughTheCommandLine) {
    TempDir dir;
    write_file(dir.file("part.nc"), SCRIPT);
    KordixChild child = run_kordix(dir.path(), {"part.nc", "/R"});
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(child.err,
              "KORDIX\tVersion 1.03\n   Free software for the shop floor.  Use at your own risk.\n"
              "Backing up source file...\rRenumbering source file...");
    EXPECT_EQ(child.out, "4 lines sucessfully renumbered.\n");
    EXPECT_EQ(read_file(dir.file("part.nc")), RENUMBERED);
    EXPECT_EQ(read_file(dir.file("part.org")), SCRIPT);

    KordixChild missing = run_kordix(dir.path(), {"none.nc", "/R"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "\a");
}

// An interrupt before the rewrite ends the run with the source untouched; one during
// the rewrite waits until the source is whole.
TEST(KordixInterrupt, NeverLeavesAHalfWrittenSource) {
    TempDir dir;
    std::string body;
    for (int k = 0; k < 40000; ++k) body += "N1 X\r\n";  // more than a pipe holds
    write_file(dir.file("part.nc"), "%\r\n" + body + "%\r\n");

    std::fflush(nullptr);
    pid_t early = fork();
    if (early == 0) {
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        signals_install();
        raise(SIGINT);  // recorded, acted on between the blocks of the copy
        _exit(kordix::renumber_run(settings(dir.file("part.nc"), dir.file("part.org"), false, true)));
    }
    int raw = 0;
    waitpid(early, &raw, 0);
    EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == SIGINT);
    EXPECT_EQ(read_file(dir.file("part.nc")), "%\r\n" + body + "%\r\n");

    // The rewrite goes to a pipe that nobody reads until the signal was sent.
    std::string fifo = dir.file("rewrite");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    pid_t late = fork();
    if (late == 0) {
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        signals_install();
        kordix::set_rewrite_path_for_test(fifo.c_str());
        _exit(kordix::renumber_run(settings(dir.file("part.nc"), dir.file("part.org"), false, true)));
    }
    pollfd ready{reader, POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 20000), 1);  // the rewrite has begun: the source is open
    kill(late, SIGINT);
    fcntl(reader, F_SETFL, 0);
    std::string rewritten;
    char buf[65536];
    for (ssize_t n; (n = read(reader, buf, sizeof buf)) > 0;) rewritten.append(buf, size_t(n));
    close(reader);
    waitpid(late, &raw, 0);
    EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == SIGINT);
    const std::string last = "N400000  X\r\n%\r\n";
    ASSERT_GT(rewritten.size(), last.size());
    EXPECT_EQ(rewritten.substr(rewritten.size() - last.size()), last);
}

}  // namespace
