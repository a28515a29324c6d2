// Keys read with their echo on the console, as DOS's getche and line input did.
#pragma once

// One character code, echoed at the cursor (a scan code half is not echoed).
int console_getche();
// A line with the terminal's own editing and echo (scripted keys: Backspace takes
// back one), at most size - 1 characters, without its line end. False when input has
// ended before a line.
bool console_read_line(char* buffer, int size);
