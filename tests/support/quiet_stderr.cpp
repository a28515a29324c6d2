// Every unit test runs with its standard error caught: the lines the code under test
// writes there (a window told as a line, a file that can't be opened) are shown only
// when the test fails, so a passing run prints the test framework's report alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "tests/support/temp_files.h"

namespace {

class QuietStderr : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        char name[] = "/tmp/vk_stderr_XXXXXX";
        int file = mkstemp(name);
        if (file < 0) return;
        path_ = name;
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        dup2(file, STDERR_FILENO);
        close(file);
    }

    void OnTestEnd(const ::testing::TestInfo& info) override {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
        std::string caught = read_file(path_);
        unlink(path_.c_str());
        if (info.result()->Failed() && !caught.empty())
            std::fprintf(stderr, "--- standard error of %s.%s ---\n%s", info.test_suite_name(), info.name(),
                         caught.c_str());
    }

    int saved_ = -1;
    std::string path_;
};

// Registered before main, so it also serves the framework's own main.
const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new QuietStderr);
    return true;
}();

}  // namespace
