// A new file's temporary name and the way out: an end before the file is put in place
// removes the temporary file; a file put in place, or given up, leaves nothing for the
// end to do, also once the NewFile is gone.
#include <gtest/gtest.h>

#include <dirent.h>
#include <string>
#include <vector>

#include "pc/dos/new_file.h"
#include "pc/process/lifecycle.h"
#include "support/temp_files.h"
#include "tests/support/quiet_signals.h"

namespace {

std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

TEST(NewFile, TheEndRemovesOnlyATemporaryFileNotYetPlaced) {
    TempDir dir;
    std::string name = dir.file("part.274");
    struct Case {
        const char* what;
        bool place;
        std::vector<std::string> left;
    } cases[] = {
        {"an end during the write", false, {}},
        {"an end after the file is in place", true, {"part.274"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UndoStack undo;
        {
            NewFile file;
            DosWriter out{quiet_signals()};
            ASSERT_TRUE(file.create(undo, name.c_str(), out, DosWriter::How{}));
            out.write_raw("%\r\n", 3);
            ASSERT_TRUE(out.close());
            EXPECT_EQ(names_in(dir.path()).size(), 1u);  // the temporary file
            if (c.place) {
                ASSERT_TRUE(file.place());
                EXPECT_EQ(undo.size(), 0u);
            } else {
                undo.run_exit();
                EXPECT_FALSE(file.pending());
            }
        }
        EXPECT_EQ(names_in(dir.path()), c.left);
        EXPECT_EQ(undo.size(), 0u);
        unlink(name.c_str());
    }
}

// A NewFile gone takes its action with it: a later end touches nothing of it.
TEST(NewFile, OneGoneLeavesNoActionBehind) {
    TempDir dir;
    UndoStack undo;
    {
        NewFile file;
        DosWriter out{quiet_signals()};
        ASSERT_TRUE(file.create(undo, dir.file("a.org").c_str(), out, DosWriter::How{}));
        (void)out.close();
        EXPECT_EQ(undo.size(), 1u);
    }
    EXPECT_EQ(undo.size(), 0u);
    EXPECT_TRUE(names_in(dir.path()).empty());
    undo.run_exit();
}

}  // namespace
