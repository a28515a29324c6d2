// Where key words come from: the terminal, a pipe, or a test's script.
#pragma once
#include <cstdint>

#include "pc/input/keys.h"

struct KeySource {
    virtual ~KeySource() = default;
    // Waits up to timeout_ms (negative: no limit) for a key. True when one is ready.
    // At the end of input it returns false once the timeout has passed.
    virtual bool wait(int timeout_ms) = 0;
    // The next key word; only after wait() said one is ready.
    virtual uint16_t read() = 0;
    // No key will ever come again.
    virtual bool ended() = 0;
};
