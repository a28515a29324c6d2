// The caller's stop key of a wait: its character code (0: none) and the keyboard that
// watches for it while the wait runs.
#pragma once

class Keyboard;

struct StopKey {
    Keyboard* keys = nullptr;
    int code = 0;
    explicit operator bool() const { return keys && code != 0; }
};
