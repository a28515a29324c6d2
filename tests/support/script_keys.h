// Scripted keys on the fake clock: each key becomes ready at its time; waiting with no
// key ready moves the clock on, so holds of seconds take no real time.
#pragma once
#include <deque>
#include <functional>
#include <initializer_list>

#include "pc/input/keyboard.h"
#include "tests/support/fake_clock.h"
#include "tests/support/test_runtime.h"

// Key words the scripts type.
constexpr uint16_t K_ENTER = 0x1C0D, K_ESC = 0x011B, K_F1 = 0x3B00, K_UP = 0x4800, K_DEL = 0x5300, K_SPACE = 0x3920;

struct ScriptKeys : KeySource {
    struct Key {
        int64_t at_ms;  // ready at this offset from the script's start
        uint16_t word;
    };
    FakeClock& clock;
    int64_t start;
    std::deque<Key> keys;
    int waits = 0;
    // Run as each key is taken, before the program sees it: the screen is then as the
    // program left it to wait, so a test can look at it there.
    std::function<void(uint16_t word)> on_read;

    explicit ScriptKeys(FakeClock& c) : clock(c), start(c.now) {}

    // A key ready at once (after the ones already scripted).
    ScriptKeys& type(uint16_t word) { return at(keys.empty() ? clock.now - start : keys.back().at_ms, word); }
    ScriptKeys& type_text(const char* text) {
        for (; *text; ++text) type(uint8_t(*text));
        return *this;
    }
    ScriptKeys& at(int64_t ms, uint16_t word) {
        keys.push_back({ms, word});
        return *this;
    }

    bool wait(int timeout_ms) override {
        ++waits;
        if (!keys.empty()) {
            int64_t due = start + keys.front().at_ms;
            if (due <= clock.now) return true;
            if (timeout_ms < 0 || due <= clock.now + timeout_ms) {
                clock.now = due;
                return true;
            }
        }
        if (timeout_ms > 0) clock.advance(timeout_ms);
        return false;
    }
    uint16_t read() override {
        uint16_t w = keys.front().word;
        if (on_read) on_read(w);
        keys.pop_front();
        return w;
    }
    bool ended() override { return keys.empty(); }
};

// Scripted keys on the fake clock, with a test's runtime on those keys and that clock.
struct ScriptKeysScope {
    FakeClockScope time;
    ScriptKeys keys{time.clock};
    TestRuntime test{&keys, &time.clock};
    Runtime& rt = test.rt;
};
