// The run against real files and real faults: exit statuses, the messages where
// they belong, and what the source and the backup hold afterwards.
#include <gtest/gtest.h>

#include <ostream>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "pc/term/console.h"
#include "pc/process/signals.h"
#include "pc/term/video.h"
#include "renumber/kordix.h"
#include "renumber/renumber_pass.h"
#include "renumber/run_files.h"
#include "screen/screen.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/kordix_child.h"
#include "tests/support/kordix_screen.h"
#include "tests/support/script_keys.h"
#include "tests/support/quiet_signals.h"

namespace {

UndoStack g_undo;  // the run files' pending backup, as a runtime holds it

const std::string SCRIPT = "%\r\nN5 G90\r\nN10 X1\r\nN500 G00\r\nN505 Y2\r\n%\r\n";
const std::string RENUMBERED = "%\r\nN0010 G90\r\nN0020 X1\r\nN0500 G00\r\nN0510 Y2\r\n%\r\n";

kordix::Settings settings(const std::string& source, const std::string& backup, bool keep_blocking, bool batch) {
    kordix::Settings value;
    std::snprintf(value.source_name, sizeof value.source_name, "%s", source.c_str());
    std::snprintf(value.backup_name, sizeof value.backup_name, "%s", backup.c_str());
    value.keep_blocking = keep_blocking;
    value.renumber_now = batch;
    return value;
}

std::string row_text(Runtime& rt, int row) {
    std::string text;
    for (int col = 0; col < VIDEO_COLS; ++col) text += char(rt.video.get(row, col).ch);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// kordix's screen fixture (the holds of the interactive run pass on the fake clock)
// with part.nc in the scratch directory.
class KordixRun : public KordixScreen {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(KordixScreen::SetUp());
        write_file("part.nc", SCRIPT);
    }
    int run(const char* backup, bool batch) { return int(kordix::renumber_run(rt, settings("part.nc", backup, true, batch))); }
};

// What stands where a case's files go, made before the run; descriptors it keeps open
// (a FIFO's reader, another run's lock) go into held.
using Stage = void (*)(std::vector<int>& held);

void no_stage(std::vector<int>&) {}
void no_source(std::vector<int>&) { unlink("part.nc"); }
void backup_link_to_null(std::vector<int>&) { ASSERT_EQ(symlink("/dev/null", "null.org"), 0); }
void backup_link_planted(std::vector<int>&) { ASSERT_EQ(symlink("victim", "part.org"), 0); }
void backup_link_to_source(std::vector<int>&) { ASSERT_EQ(symlink("part.nc", "part.org"), 0); }
void backup_fifo_with_reader(std::vector<int>& held) {
    ASSERT_EQ(mkfifo("fifo.org", 0600), 0);
    held.push_back(open("fifo.org", O_RDONLY | O_NONBLOCK));
}
void source_fifo_with_writer(std::vector<int>& held) {
    unlink("part.nc");
    ASSERT_EQ(mkfifo("part.nc", 0600), 0);
    held.push_back(open("part.nc", O_RDONLY | O_NONBLOCK));
    held.push_back(open("part.nc", O_WRONLY | O_NONBLOCK));
    ASSERT_EQ(write(held.back(), "%\n", 2), 2);
}
// Another kordix's lock, as it holds it through the whole run.
void lock_file(std::vector<int>& held, const char* name) {
    int fd = open(name, O_RDWR | O_CREAT, 0644);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    held.push_back(fd);
}
void source_in_use(std::vector<int>& held) { lock_file(held, "part.nc"); }
void backup_in_use(std::vector<int>& held) {
    write_file("part.org", "another run's backup");
    lock_file(held, "part.org");
}

struct FaultCase {
    const char* what;
    const char* source;  // written as part.nc
    const char* backup;  // the backup's name
    Stage stage;
    rlim_t size_limit;   // ulimit -f for the run, in bytes; 0 for none
    int status;
    unsigned bells;
    std::vector<std::string> rows;  // rows 0 and 1 after a batch run
    std::string source_after;       // "-" for no such file
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.what; }

class KordixRunFaults : public KordixRun, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(KordixRunFaults, BatchRunEndsWithItsStatus) {
    const FaultCase& c = GetParam();
    write_file("part.nc", c.source);
    write_file("victim", "someone else's file");
    std::vector<int> held;
    c.stage(held);
    int status;
    {
        FileSizeLimit limit(c.size_limit ? c.size_limit : RLIM_INFINITY);
        status = run(c.backup, true);
    }
    for (int fd : held) close(fd);
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_EQ(rt.video.bell_count(), c.bells) << c.what;
    for (size_t r = 0; r < c.rows.size(); ++r) EXPECT_EQ(row_text(rt, int(r)), c.rows[r]) << c.what;
    struct stat st;
    if (c.source_after == "-") {
        EXPECT_NE(stat("part.nc", &st), 0) << c.what;
    } else if (lstat("part.nc", &st) == 0 && S_ISREG(st.st_mode)) {
        EXPECT_EQ(read_file("part.nc"), c.source_after) << c.what;
    }
    EXPECT_EQ(read_file("victim"), "someone else's file") << c.what;
    if (lstat("null.org", &st) == 0) {
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << c.what;
    }
}

const std::string BIGGER_THAN_SCRIPT(SCRIPT.size() + 4, 'x');
// Long enough that the record of its rewrite fits under a file size limit of its size.
const std::string LONG_SCRIPT = [] {
    std::string text = "%\r\n";
    for (int n = 1; n <= 80; ++n) text += "N" + std::to_string(n) + " X1\r\n";
    return text + "%\r\n";
}();

INSTANTIATE_TEST_SUITE_P(
    Table, KordixRunFaults,
    ::testing::Values(
        FaultCase{"success", SCRIPT.c_str(), "part.org", no_stage, 0, 0, 0,
                  {"Renumbering source file...4 lines sucessfully renumbered.", ""}, RENUMBERED},
        FaultCase{"2: no source", "", "part.org", no_source, 0, 2, 1,
                  {"Unable to open source file part.nc for reading.", "Terminating KORDIX."}, "-"},
        FaultCase{"2: the source is a FIFO", "", "part.org", source_fifo_with_writer, 0, 2, 1,
                  {"Unable to open source file part.nc for reading.", "Terminating KORDIX."}, ""},
        FaultCase{"2: the source in use by another kordix", SCRIPT.c_str(), "part.org", source_in_use, 0, 2, 1,
                  {"Source file part.nc is in use by another kordix.", "Terminating KORDIX."}, SCRIPT},
        FaultCase{"3: the backup in use by another kordix", SCRIPT.c_str(), "part.org", backup_in_use, 0, 3, 1,
                  {"Backup file part.org is in use by another kordix.", "Terminating KORDIX."}, SCRIPT},
        FaultCase{"3: no such directory", SCRIPT.c_str(), "nodir/part.org", no_stage, 0, 3, 1,
                  {"Unable to open backup file nodir/part.org for writing.", "Terminating KORDIX."}, SCRIPT},
        FaultCase{"3: the backup is the source", SCRIPT.c_str(), "./part.nc", no_stage, 0, 3, 1,
                  {"Unable to open backup file ./part.nc for writing.", "Terminating KORDIX."}, SCRIPT},
        FaultCase{"3: the backup a link to the source", SCRIPT.c_str(), "part.org", backup_link_to_source, 0, 3, 1,
                  {"Backup file part.org is a symbolic link.", "Terminating KORDIX."},
                  SCRIPT},
        FaultCase{"3: the backup a link to /dev/null", SCRIPT.c_str(), "null.org", backup_link_to_null, 0, 3, 1,
                  {"Backup file null.org is a symbolic link.", "Terminating KORDIX."},
                  SCRIPT},
        FaultCase{"3: a link planted as the backup", SCRIPT.c_str(), "part.org", backup_link_planted, 0, 3, 1,
                  {"Backup file part.org is a symbolic link.", "Terminating KORDIX."},
                  SCRIPT},
        FaultCase{"3: the backup is /dev/null", SCRIPT.c_str(), "/dev/null", no_stage, 0, 3, 1,
                  {"Backup file /dev/null is not a regular file.", "Terminating KORDIX."},
                  SCRIPT},
        FaultCase{"3: the backup is /dev/zero", SCRIPT.c_str(), "/dev/zero", no_stage, 0, 3, 1,
                  {"Backup file /dev/zero is not a regular file.", "Terminating KORDIX."},
                  SCRIPT},
        FaultCase{"3: the backup a FIFO with a reader", SCRIPT.c_str(), "fifo.org", backup_fifo_with_reader, 0, 3, 1,
                  {"Backup file fifo.org is not a regular file.", "Terminating KORDIX."},
                  SCRIPT},
        FaultCase{"5: the backup past the file size limit", BIGGER_THAN_SCRIPT.c_str(), "part.org", no_stage,
                  SCRIPT.size(), 5, 1, {"Error in closing backup file part.org...Terminating KORDIX.", ""},
                  BIGGER_THAN_SCRIPT},
        FaultCase{"12: the rewrite past the file size limit", LONG_SCRIPT.c_str(), "part.org", no_stage,
                  LONG_SCRIPT.size(), 12, 1,
                  {"Error in writing source file part.nc.  Source restored from part.org", "Terminating KORDIX."},
                  LONG_SCRIPT},
        FaultCase{"8: no %", "N10 X\r\n", "part.org", no_stage, 0, 8, 0,
                  {"Unexpected End of File.  Expecting 1st \"%\". (no %: see --whole-file)", ""}, "N10 X\r\n"},
        FaultCase{"10: one %", "%\r\nN1\r\n", "part.org", no_stage, 0, 10, 0,
                  {"Unexpected End of File:  Expecting 2nd \"%\".", ""}, "%\r\nN0010 \r\n"}));

// A backup is always a new file with the source's permission bits under the umask,
// also where one was before (its bits go with it).
TEST_F(KordixRun, BackupTakesTheSourcesPermissions) {
    ASSERT_EQ(chmod("part.nc", 0640), 0);
    mode_t old_mask = umask(027);
    write_file("kept.org", "");
    ASSERT_EQ(chmod("kept.org", 0604), 0);
    EXPECT_EQ(run("part.org", true), 0);
    EXPECT_EQ(run("kept.org", true), 0);
    ASSERT_EQ(chmod("part.nc", 0666), 0);
    EXPECT_EQ(run("open.org", true), 0);
    umask(old_mask);
    struct stat st;
    ASSERT_EQ(stat("part.org", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    ASSERT_EQ(stat("kept.org", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    ASSERT_EQ(stat("open.org", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // 0666 under the umask 027
}

// The backup that is read back must be the very file written, holding exactly the
// source's bytes: one put in its place, or changed in place, stops the run before the
// source is emptied.
TEST_F(KordixRun, ReopenedBackupMustBeTheFileWritten) {
    struct Change {
        const char* what;
        void (*change)();
    };
    const Change changes[] = {
        {"replaced", [] {
             write_file("other", SCRIPT);
             ASSERT_EQ(rename("other", "part.org"), 0);
         }},
        {"changed in place", [] {
             int fd = open("part.org", O_WRONLY);
             ASSERT_EQ(pwrite(fd, "X", 1, 3), 1);
             close(fd);
         }},
        {"cut short", [] { ASSERT_EQ(truncate("part.org", 10), 0); }},
    };
    for (const Change& c : changes) {
        kordix::RunFiles files;
        DosReader source{quiet_signals()};
        DosWriter backup{quiet_signals()};
        ASSERT_EQ(files.open_source("part.nc", source), kordix::RunFiles::Refusal::None);
        ASSERT_EQ(files.open_backup(g_undo, "part.org", backup), kordix::RunFiles::Refusal::None);
        ASSERT_EQ(files.copy_source(source, backup).end, FileCopy::End::Done);
        ASSERT_TRUE(backup.close());
        ASSERT_EQ(files.place_backup(), kordix::RunFiles::Refusal::None);
        // Reopened and read whole, as the run checks it before the source is emptied.
        auto checked = [&] {
            DosReader reopened{quiet_signals()};
            if (!files.reopen_backup("part.org", reopened)) return false;
            Result<FileDigest> held = kordix::check_pass(reopened, kordix::PassSettings{}, nullptr);
            return held && files.backup_holds(*held);
        };
        EXPECT_TRUE(checked()) << c.what;
        c.change();
        EXPECT_FALSE(checked()) << c.what;
        EXPECT_EQ(read_file("part.nc"), SCRIPT);
    }
}

TEST_F(KordixRun, InteractiveMessagesUseRows23And24) {
    pos_cursor(rt, 23, 17);
    EXPECT_EQ(run("nodir/part.org", false), 3);
    EXPECT_EQ(row_text(rt, 23), std::string(17, ' ') + "Unable to open backup file nodir/part.org for writing.");
    EXPECT_EQ(row_text(rt, 24), std::string(17, ' ') + "Terminating KORDIX.");
}

TEST_F(KordixRun, InteractiveSuccessLeavesTheLineEmpty) {
    pos_cursor(rt, 23, 17);
    EXPECT_EQ(run("part.org", false), 0);
    EXPECT_EQ(row_text(rt, 23), "");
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
              "kordix: part.nc: Backing up source file...\nkordix: part.nc: Renumbering source file...\n");
    EXPECT_EQ(child.out, "4 lines sucessfully renumbered.\n");
    EXPECT_EQ(read_file(dir.file("part.nc")), RENUMBERED);
    EXPECT_EQ(read_file(dir.file("part.org")), SCRIPT);

    KordixChild missing = run_kordix(dir.path(), {"none.nc", "/R"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "");  // the bell is dropped: standard output is a pipe here
    EXPECT_NE(missing.err.find("\nkordix: none.nc: Unable to open source file none.nc for reading.\n"
                               "kordix: none.nc: Terminating KORDIX.\n"),
              std::string::npos)
        << missing.err;
}

// An interrupt before the rewrite ends the run with the source untouched (one during
// the rewrite: faults_rewrite.sh).
TEST(KordixInterrupt, BeforeTheRewriteLeavesTheSource) {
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
        Runtime rt;
        rt.signals.install();
        raise(SIGINT);  // recorded, acted on between the blocks of the copy
        _exit(int(kordix::renumber_run(rt, settings(dir.file("part.nc"), dir.file("part.org"), false, true))));
    }
    int raw = 0;
    waitpid(early, &raw, 0);
    EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == SIGINT);
    EXPECT_EQ(read_file(dir.file("part.nc")), "%\r\n" + body + "%\r\n");
}

}  // namespace
