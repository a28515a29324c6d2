// The buffer a reader fills in blocks and takes from the front.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

// Moves the bytes not yet taken, [head, tail), to the buffer's front so that the next
// read can fill the rest. Returns the room left behind them (0: the buffer is full).
inline size_t read_buffer_compact(uint8_t* buffer, size_t& head, size_t& tail, size_t capacity) {
    if (head > 0) {
        std::memmove(buffer, buffer + head, tail - head);
        tail -= head;
        head = 0;
    }
    return capacity - tail;
}
