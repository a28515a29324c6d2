#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "pc/dos/dosfile.h"
#include "pc/dos/file_name.h"
#include "support/temp_files.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/quiet_signals.h"

namespace {

constexpr size_t kBlock = DosReader::BLOCK;

std::string read_all_by_get(const std::string& path) {
    DosReader r{quiet_signals()};
    EXPECT_TRUE(r.open(path.c_str()));
    std::string out;
    for (int c; (c = r.get()) != DOSFILE_EOF;) out += char(c);
    EXPECT_FALSE(r.failed());
    return out;
}

std::string read_all_by_lines(const std::string& path, size_t size) {
    DosReader r{quiet_signals()};
    EXPECT_TRUE(r.open(path.c_str()));
    std::string out, buf(size, '\0');
    while (size_t n = r.get_line(buf.data(), size)) {
        EXPECT_EQ(buf[n], '\0');
        EXPECT_LT(n, size);
        out.append(buf.data(), n);
    }
    return out;
}

struct ReadCase {
    const char* name;
    std::string file;
    std::string text;
};

TEST(DosReader, TextModeTranslationByGetAndByLines) {
    const std::string a(kBlock - 1, 'a');
    const ReadCase cases[] = {
        {"crlf", "N1\r\nN2\r\n", "N1\nN2\n"},
        {"lone cr stays", "a\rb\r", "a\rb\r"},
        {"cr cr lf", "a\r\r\nb", "a\r\nb"},
        {"lf only", "a\nb\n", "a\nb\n"},
        {"empty", "", ""},
        {"ctrl-z stops", "ab\x1a\r\ncd%", "ab"},
        {"ctrl-z first", "\x1a" "abc", ""},
        {"crlf across blocks", a + "\r\nb", a + "\nb"},
        {"lone cr at block end", a + "\rb", a + "\rb"},
        {"cr at block end, file ends", a + "\r", a + "\r"},
        {"ctrl-z in second block", a + "xy\x1az", a + "xy"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.file("in");
        write_file(path, c.file);
        EXPECT_EQ(read_all_by_get(path), c.text);
        EXPECT_EQ(read_all_by_lines(path, 128), c.text);
        EXPECT_EQ(read_all_by_lines(path, 2), c.text);
    }
}

TEST(DosReader, GetLineStopsAfterLfOrAt127) {
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> lines;
    } cases[] = {
        {"127 then lf", std::string(127, 'x') + "\nN", {std::string(127, 'x'), "\n", "N"}},
        {"126 crlf fits", std::string(126, 'x') + "\r\nN", {std::string(126, 'x') + "\n", "N"}},
        {"128", std::string(128, 'x') + "\n", {std::string(127, 'x'), "x\n"}},
        {"no final lf", "ab\ncd", {"ab\n", "cd"}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(dir.file("in"), c.file);
        DosReader r{quiet_signals()};
        ASSERT_TRUE(r.open(dir.file("in").c_str()));
        char buf[128];
        for (const auto& line : c.lines) {
            ASSERT_EQ(r.get_line(buf, sizeof buf), line.size());
            EXPECT_EQ(std::string(buf), line);
        }
        EXPECT_EQ(r.get_line(buf, sizeof buf), 0u);
        EXPECT_EQ(buf[0], '\0');
    }
}

TEST(DosReader, RawBlockHoldsUntranslatedBytesAndStopsAtCtrlZ) {
    TempDir dir;
    write_file(dir.file("in"), "a\r\nb\x1a" "after");
    DosReader r{quiet_signals()};
    ASSERT_TRUE(r.open(dir.file("in").c_str()));
    ASSERT_TRUE(r.refill());
    EXPECT_EQ(std::string(r.raw_begin(), r.raw_end()), "a\r\nb");
    EXPECT_TRUE(r.at_ctrl_z());
    r.raw_consume(1);
    EXPECT_EQ(r.get(), '\n');  // raw and translated reads share one position
    EXPECT_EQ(r.get(), 'b');
    EXPECT_EQ(r.get(), DOSFILE_EOF);
    EXPECT_FALSE(r.refill());
}

// However much of each block a pass leaves unread (nothing, a partial line, more than
// the room kept in front of a block, everything), the bytes taken are the file's in
// order, the digest kept on the way is the file's, and a reader whose buffer is full
// of unread bytes says so rather than losing any. Through a pipe too (short reads).
TEST(DosReader, RawBlocksKeepWhatIsLeftUnreadInEveryAmount) {
    std::string bytes;
    for (uint32_t i = 0; bytes.size() < 5 * kBlock + 333; ++i) bytes += char('0' + (i * 7919u) % 71u);
    struct Case {
        const char* name;
        size_t leave;  // bytes left unread at each refill; SIZE_MAX: all of them
    } cases[] = {{"nothing", 0}, {"a line", 37}, {"64 KiB", 64 * 1024}, {"past 64 KiB", 64 * 1024 + 5},
                 {"most of a block", kBlock - 1}, {"everything", SIZE_MAX}};
    TempDir dir;
    const std::string path = dir.file("in");
    write_file(path, bytes);
    for (bool pipe : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (pipe ? " (pipe)" : ""));
            std::string source = path;
            pid_t feeder = -1;
            if (pipe) {
                source = dir.file("fifo");
                unlink(source.c_str());
                ASSERT_EQ(mkfifo(source.c_str(), 0600), 0);
                feeder = fork();
                if (feeder == 0) {
                    int out = open(source.c_str(), O_WRONLY);
                    for (size_t at = 0; at < bytes.size(); at += 4093)  // odd pieces
                        if (write(out, bytes.data() + at, std::min<size_t>(4093, bytes.size() - at)) < 0) _exit(1);
                    _exit(0);
                }
            }
            // The reader opens without waiting: a FIFO is opened here first, which
            // waits for the writer, so that the reader meets bytes rather than an end.
            int held = pipe ? open(source.c_str(), O_RDONLY) : -1;
            DosReader r{quiet_signals()};
            ASSERT_TRUE(r.open(source.c_str()));
            if (held >= 0) close(held);
            Digester digest;
            r.digest_to(&digest);
            std::string taken;
            bool full = false;
            for (;;) {
                bool more = r.refill();
                size_t avail = size_t(r.raw_end() - r.raw_begin());
                if (!more && avail == 0) break;
                size_t take = avail;
                if (c.leave == SIZE_MAX && more) continue;  // everything kept, read on
                if (c.leave == SIZE_MAX && !r.at_ctrl_z()) {  // refused: the buffer is full
                    full = true;
                    EXPECT_GE(avail, kBlock);
                } else if (more) {
                    take = avail > c.leave ? avail - c.leave : 0;
                }
                taken.append(reinterpret_cast<const char*>(r.raw_begin()), take);
                r.raw_consume(take);
                EXPECT_EQ(r.position(), taken.size());
            }
            EXPECT_FALSE(r.failed());
            EXPECT_TRUE(taken == bytes) << taken.size() << " bytes taken of " << bytes.size();
            EXPECT_EQ(digest.digest().hash, [&] {
                Digester whole;
                whole.add(bytes.data(), bytes.size());
                return whole.digest().hash;
            }());
            EXPECT_EQ(full, c.leave == SIZE_MAX);
            if (feeder > 0) {
                int status = 0;
                waitpid(feeder, &status, 0);
                EXPECT_EQ(status, 0);
            }
        }
    }
}

TEST(DosFiles, OpeningADirectoryFails) {
    TempDir dir;
    DosReader r{quiet_signals()};
    errno = 0;
    EXPECT_FALSE(r.open(dir.path().c_str()));
    EXPECT_EQ(errno, EISDIR);
    EXPECT_FALSE(r.is_open());
    DosWriter w{quiet_signals()};
    EXPECT_FALSE(w.open(dir.path().c_str()));
    EXPECT_EQ(errno, EISDIR);
    EXPECT_FALSE(r.open(dir.file("missing").c_str()));
    EXPECT_EQ(errno, ENOENT);
}

TEST(DosWriter, EmptiesTheOldAndStoresBytesAsTheyAre) {
    TempDir dir;
    write_file(dir.file("out"), "old content that must go");
    DosWriter w{quiet_signals()};
    ASSERT_TRUE(w.open(dir.file("out").c_str()));
    w.write_raw("%\r\n", 3);
    w.write_raw("a\nb\r", 4);
    ASSERT_TRUE(w.close());
    EXPECT_EQ(read_file(dir.file("out")), "%\r\na\nb\r");
}

TEST(DosWriter, RunsSpanningBlocksArriveWhole) {
    std::string text;
    for (int i = 0; i < 3 * int(kBlock) / 10; ++i) text += "N" + std::to_string(i) + (i % 7 ? " X1\r\n" : "\r\n");
    TempDir dir;
    DosWriter w{quiet_signals()};
    ASSERT_TRUE(w.open(dir.file("out").c_str()));
    w.write_raw(text.data(), 5);  // odd pieces, so runs end anywhere in a block
    w.write_raw(text.data() + 5, text.size() - 5);
    w.write_raw(std::string(kBlock + 3, 'r').data(), kBlock + 3);
    ASSERT_TRUE(w.sync());
    EXPECT_EQ(read_file(dir.file("out")), text + std::string(kBlock + 3, 'r'));
    EXPECT_TRUE(w.close());
}

// The digest kept while writing, in pieces that end anywhere in a block, is the one
// read back from the file; one changed byte past the first block, or a byte cut off
// the end, gives another.
TEST(DosWriter, DigestOfWhatWasWrittenIsTheFilesAndSeesEveryChange) {
    std::string bytes;
    for (uint32_t i = 0; bytes.size() < 3 * kBlock + 5; ++i) bytes += char('A' + (i * 7919u) % 53u);
    TempDir dir;
    const std::string path = dir.file("out");
    DosWriter w{quiet_signals()};
    DosWriter::How how;
    how.keep_digest = true;
    ASSERT_TRUE(w.open(path.c_str(), how));
    for (size_t at = 0, piece = 1; at < bytes.size(); at += piece, piece = piece * 3 + 1)
        w.write_raw(bytes.data() + at, std::min(piece, bytes.size() - at));
    ASSERT_TRUE(w.close());
    const FileDigest written = w.written();
    EXPECT_EQ(written.size, bytes.size());

    auto digest_of = [&](const std::string& content) {
        write_file(path, content);
        int fd = open(path.c_str(), O_RDONLY);
        EXPECT_GE(fd, 0);
        Result<FileDigest> d = file_digest(quiet_signals(), fd);
        EXPECT_TRUE(d.ok());
        close(fd);
        return d.value_or({});
    };
    EXPECT_EQ(digest_of(bytes), written);
    std::string changed = bytes;
    changed[kBlock + 17] ^= 1;
    EXPECT_NE(digest_of(changed), written);
    EXPECT_NE(digest_of(bytes.substr(0, bytes.size() - 1)), written);
    std::string swapped = bytes;
    std::swap(swapped[2 * kBlock], swapped[2 * kBlock + 1]);
    EXPECT_NE(digest_of(swapped), written);
}

// A regular file's blocks are written by a thread of their own. Pieces of every size,
// through write_raw and in place through room and commit, flushed now and then, arrive
// whole and in order, and written() is the digest of the file.
TEST(DosWriter, PiecesOfEverySizeArriveInOrderThroughTheWritingThread) {
    std::string bytes;
    for (uint32_t i = 0; bytes.size() < 9 * kBlock + 17; ++i) bytes += char('A' + (i * 7919u) % 53u);
    const size_t sizes[] = {1, 7, 511, 512, 4096, 64 * 1024 + 3, kBlock, kBlock + 1, 3 * kBlock / 2};
    TempDir dir;
    const std::string path = dir.file("out");
    for (int way : {0, 1, 2}) {  // write_raw, room and commit, both by turns
        SCOPED_TRACE(way);
        DosWriter w{quiet_signals()};
        DosWriter::How how;
        how.keep_digest = true;
        ASSERT_TRUE(w.open(path.c_str(), how));
        size_t at = 0;
        for (size_t k = 0; at < bytes.size(); ++k) {
            size_t n = std::min(sizes[k % std::size(sizes)], bytes.size() - at);
            if (way == 0 || (way == 2 && k % 2 == 0)) {
                w.write_raw(bytes.data() + at, n);
            } else {
                for (size_t done = 0; done < n;) {
                    DosWriter::Room room = w.room();
                    ASSERT_GE(room.size, 512u);
                    size_t part = std::min(room.size, n - done);
                    std::memcpy(room.at, bytes.data() + at + done, part);
                    w.commit(part);
                    done += part;
                }
            }
            at += n;
            if (k % 5 == 4) {
                ASSERT_TRUE(w.flush());
            }
        }
        ASSERT_TRUE(w.sync());
        ASSERT_TRUE(w.close());
        EXPECT_TRUE(read_file(path) == bytes) << read_file(path).size() << " bytes of " << bytes.size();
        Digester whole;
        whole.add(bytes.data(), bytes.size());
        EXPECT_EQ(w.written(), whole.digest());
    }
}

// A write the thread makes past the file size limit fails: the failure is kept and
// shows by the next flush, sync or close, the file holds whole blocks up to it and
// nothing handed over after it.
TEST(DosWriter, AFailedWriteOfTheWritingThreadIsKept) {
    TempDir dir;
    const std::string path = dir.file("out");
    const std::string block(kBlock, 'b');
    for (int end : {0, 1, 2}) {  // the failure seen by flush, by sync, by close
        SCOPED_TRACE(end);
        FileSizeLimit limit(3 * kBlock + 100);
        DosWriter w{quiet_signals()};
        ASSERT_TRUE(w.open(path.c_str()));
        for (int k = 0; k < 8; ++k) w.write_raw(block.data(), block.size());
        w.write_raw("tail", 4);
        Result<void> ended = end == 0 ? w.flush() : end == 1 ? w.sync() : w.close();
        EXPECT_FALSE(ended);
        EXPECT_EQ(w.error(), EFBIG);
        EXPECT_FALSE(w.close());
        std::string kept = read_file(path);
        EXPECT_LE(kept.size(), 3 * kBlock + 100);
        EXPECT_GE(kept.size(), 3 * kBlock);
        EXPECT_EQ(kept.find_first_not_of('b'), std::string::npos);
    }
}

TEST(DosWriter, AFailedWriteIsKeptAndCloseReportsIt) {
    DosWriter w{quiet_signals()};
    ASSERT_TRUE(w.open("/dev/full"));
    std::string big(3 * kBlock, 'x');
    w.write_raw(big.data(), big.size());  // block flushes fail here
    EXPECT_TRUE(w.failed());
    EXPECT_EQ(w.error(), ENOSPC);
    w.write_raw("abc", 3);  // dropped, no crash
    EXPECT_FALSE(w.flush());
    EXPECT_FALSE(w.close());

    DosWriter small{quiet_signals()};  // the failure shows at close when it never filled a block
    ASSERT_TRUE(small.open("/dev/full"));
    small.write_raw("%", 1);
    EXPECT_FALSE(small.close());
    EXPECT_EQ(small.error(), ENOSPC);
}

TEST(DosFiles, ExistsAndSameFile) {
    TempDir dir;
    std::string name = dir.file("prog.nc"), link = dir.file("link.nc");
    write_file(name, "%\n");
    write_file(dir.file("other.nc"), "%\n");
    ASSERT_EQ(symlink(name.c_str(), link.c_str()), 0);

    EXPECT_TRUE(dosfile_exists(name.c_str()));
    EXPECT_FALSE(dosfile_exists(dir.file("none").c_str()));
    EXPECT_TRUE(file_name_same_file(name.c_str(), link.c_str()));
    EXPECT_TRUE(file_name_same_file(name.c_str(), (dir.path() + "/./prog.nc").c_str()));
    EXPECT_FALSE(file_name_same_file(name.c_str(), dir.file("other.nc").c_str()));
    EXPECT_FALSE(file_name_same_file(name.c_str(), dir.file("none").c_str()));
    EXPECT_FALSE(file_name_same_file(dir.file("none").c_str(), dir.file("none").c_str()));

    char old[4096];
    ASSERT_TRUE(getcwd(old, sizeof old));
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    bool same = file_name_same_file("./prog.nc", name.c_str());
    ASSERT_EQ(chdir(old), 0);
    EXPECT_TRUE(same);
}

}  // namespace

// How a writer opens: a link at the name is never followed, a new file gets the bits
// asked for under the umask, and "only new" takes nothing that is already there.
TEST(DosWriter, OpensNoLinkAndMakesNewFilesWithTheBitsAskedFor) {
    TempDir dir;
    write_file(dir.file("victim"), "keep");
    ASSERT_EQ(symlink(dir.file("victim").c_str(), dir.file("link").c_str()), 0);
    write_file(dir.file("there"), "old");
    mode_t old_mask = umask(022);
    struct Case {
        const char* name;
        mode_t mode;
        bool only_new;
        int err;  // 0: opens
    } cases[] = {
        {"link", 0666, false, ELOOP},
        {"link", 0666, true, EEXIST},
        {"there", 0666, true, EEXIST},
        {"there", 0600, false, 0},
        {"new600", 0600, true, 0},
        {"new666", 0666, false, 0},
    };
    for (const Case& c : cases) {
        DosWriter::How how;
        how.mode = c.mode;
        how.only_new = c.only_new;
        DosWriter w{quiet_signals()};
        Result<void> opened = w.open(dir.file(c.name).c_str(), how);
        EXPECT_EQ(opened.error(), c.err) << c.name;
        w.close();
    }
    umask(old_mask);
    EXPECT_EQ(read_file(dir.file("victim")), "keep");
    EXPECT_EQ(read_file(dir.file("there")), "");  // opened and emptied
    struct stat st;
    ASSERT_EQ(stat(dir.file("new600").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(dir.file("new666").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    ASSERT_EQ(stat(dir.file("there").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);  // an existing file keeps its bits
}
