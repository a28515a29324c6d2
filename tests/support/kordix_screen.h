// kordix's plain screen in a test: a scratch directory as the working directory, the
// screen model fresh, console text landing on it, the settings at their defaults,
// and scripted keys on the fake clock.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <unistd.h>
#include <utility>

#include "pc/term/console.h"
#include "pc/term/video.h"
#include "renumber/kordix.h"
#include "tests/support/script_keys.h"
#include "tests/support/temp_files.h"

class KordixScreen : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[4096];
        old_cwd_ = getcwd(cwd, sizeof cwd) ? cwd : "/";
        ASSERT_EQ(chdir(dir_.path().c_str()), 0);
        keys_.test.console_screen = true;
    }
    void TearDown() override {
        EXPECT_EQ(chdir(old_cwd_.c_str()), 0);
    }

    ScriptKeysScope keys_;
    Runtime& rt = keys_.rt;
    TempDir dir_;
    kordix::Settings settings_;  // the defaults
    std::string old_cwd_;
};

// Text placed at columns of one row, trailing blanks dropped, as a screen row reads.
inline std::string placed(std::initializer_list<std::pair<int, std::string>> parts) {
    std::string row;
    for (auto& [col, text] : parts) {
        row.resize(size_t(col), ' ');
        row += text;
    }
    return row.substr(0, row.find_last_not_of(' ') + 1);
}
