// A veltra run in-process, for tests of its screens and dialogs: the main window open
// as at start-up, a fresh settings value, a scratch working directory, scripted keys on
// the fake clock, and the program's ways out turned into an exception with the status.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "pc/term/console.h"
#include "pc/input/keyboard.h"
#include "pc/process/lifecycle.h"
#include "screen/exit.h"
#include "tests/support/test_runtime.h"
#include "stripper/message_window.h"
#include "stripper/veltra.h"
#include "tests/support/script_keys.h"
#include "tests/support/temp_files.h"

using VeltraExit = ProcessEnded;

// Text of `n` cells of one screen row, from column `col`, as code page 437 bytes.
inline std::string screen_text(const VideoScreen& s, int row, int col, int n) {
    std::string text;
    for (int c = col; c < col + n && c < VIDEO_COLS; ++c) text += char(s.cells[row][c].ch);
    return text;
}
// The same at an interior position of the main window.
inline std::string main_text(const VideoScreen& s, int row, int col, int n) {
    return screen_text(s, row + 1, col + 1, n);
}

class VeltraScreen : public ::testing::Test {
protected:
    TempDir dir;
    ScriptKeysScope keys;
    Runtime& rt = keys.rt;  // its end throws VeltraExit
    veltra::Settings settings;  // the run's settings, as the command line would leave them
    std::vector<VideoScreen> shots;  // the screen at each key read, when snapping
    std::vector<unsigned> bells;     // the bells sounded by then
    std::string old_cwd;

    void SetUp() override {
        char cwd[4096];
        old_cwd = getcwd(cwd, sizeof cwd) ? cwd : "/";
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        settings = veltra::Settings{};
        rt.veltra.blue = 1;
        wn_init(rt.windows);
        rt.veltra.main_window = wn_open(rt.windows, 800, 0, 0, 78, 23, 0x17, 0x1F);
        ASSERT_NE(rt.veltra.main_window, nullptr);
        wn_titla(rt.veltra.main_window, veltra::msg_title, 0x1F);
        wn_sync(rt.veltra.main_window, 1);
        // As the program's own handler does: the keys ran out, so the run ends with 1.
        rt.keyboard.set_end_handler([this] { exit_with_message(rt, 1, 2, "(test) no more keys\n"); });
        keys.test.console_screen = true;  // bells written to the console reach the model
    }
    void TearDown() override {
        rt.undo.clear();
        if (wn_top(rt.windows)) {
            while (wcb* top = wn_top(rt.windows)) wn_close(top);
            wn_exit(rt.windows);
        }
        rt.veltra.main_window = nullptr;
        if (chdir(old_cwd.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << old_cwd;
    }

    void snap_at_each_key() {
        keys.keys.on_read = [this](uint16_t) {
            shots.push_back(rt.video.screen());
            bells.push_back(rt.video.bell_count());
        };
    }
    void touch(const std::string& name) { write_file(dir.file(name), "%\nN10\n%\n"); }

    // Runs a stretch of the program: the exit status when it ended the program, -1 when
    // it returned.
    int run(const std::function<void()>& stretch) {
        rt.undo.clear();
        veltra::push_screen_actions(rt);
        try {
            stretch();
        } catch (const VeltraExit& e) {
            return e.status;
        }
        return -1;
    }
    // The same for a routine of the program that works on the settings.
    int run(void (*routine)(Runtime&, veltra::Settings&)) {
        return run([this, routine] { routine(rt, settings); });
    }
    // The same for the menu or a question in it, its end then the program's as veltra
    // makes it.
    int run(veltra::MenuEnd (*routine)(Runtime&, veltra::Settings&)) {
        return run([this, routine] { veltra::end_unless_going(rt, routine(rt, settings)); });
    }
};

// A key script written as keys and typed texts: {'N', "part.nc", K_ENTER}.
struct KeyPiece {
    std::vector<uint16_t> words;
    KeyPiece(int word) : words{uint16_t(word)} {}
    KeyPiece(const char* text) {
        for (; *text; ++text) words.push_back(uint8_t(*text));
    }
};
using KeyScript = std::vector<KeyPiece>;

inline void type_script(ScriptKeys& keys, const KeyScript& script) {
    for (const KeyPiece& piece : script)
        for (uint16_t word : piece.words) keys.type(word);
}
