// printf-style formatting into a string of bounded length, for the fixed formats of
// the console, the renderer and the windows.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <string>

// The formatted text cut at `max` bytes; empty when formatting fails.
std::string text_vformat(size_t max, const char* format, va_list args) __attribute__((format(printf, 2, 0)));
std::string text_format(size_t max, const char* format, ...) __attribute__((format(printf, 2, 3)));
