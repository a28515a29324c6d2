// Screen and timing helpers shared by both programs: video mode, cursor placement,
// blanking in attribute 7, and a hold of whole seconds that a key can cut or hold.
#pragma once
#include <cstdint>

uint8_t uchGetMonitorType();
void vSetMonitorType(uint8_t uchVideoMode);
uint8_t uchInitVideo();
void vClearScreen();
void vPosCursor(signed char chRow, signed char chColumn);
void vPosCursorClear(signed char chRow, signed char chColumn);
void vClearBelow(signed char chRow);
void vClearCurrentLine();
void vDelay(int16_t iNumberOfSeconds);
