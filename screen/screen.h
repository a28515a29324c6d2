// Screen and timing helpers shared by both programs: video mode, cursor placement,
// blanking in attribute 7, and a hold of whole seconds that a key can cut or hold.
#pragma once

class Runtime;
#include <cstdint>

uint8_t get_monitor_type(Runtime& rt);
void set_monitor_type(Runtime& rt, uint8_t video_mode);
uint8_t init_video(Runtime& rt);
void clear_screen(Runtime& rt);
void pos_cursor(Runtime& rt, signed char row, signed char column);
void pos_cursor_clear(Runtime& rt, signed char row, signed char column);
void clear_below(Runtime& rt, signed char row);
void clear_current_line(Runtime& rt);
// The batch message line taken back for the next text (standard error).
void clear_console_line(Runtime& rt);
void delay_seconds(Runtime& rt, int16_t seconds);
