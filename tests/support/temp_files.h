// A scratch directory per test, removed with everything in it afterwards, and
// whole-file reads and writes for fixtures.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class TempDir {
public:
    // mkdtemp writes the unique name over the X's, so it needs a writable array; if it fails,
    // path_ stays empty and the destructor removes nothing.
    TempDir() {
        char name[] = "/tmp/vk_test_XXXXXX";
        if (mkdtemp(name)) path_ = name;
    }
    ~TempDir() {
        // With an error_code, remove_all reports file errors without throwing, which a destructor
        // must not do.
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    // A copy would remove the same directory when it goes, while the other may still use it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
