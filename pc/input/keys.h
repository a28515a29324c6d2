// Terminal input bytes to PC key words, as a pure function over a byte span: given the
// bytes seen so far it names one key and how many bytes it took, or says that they are
// the start of a longer sequence and more must come. Escape sequences are data: a table
// from terminfo, then built-in entries for xterm and the Linux console.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A key word holds the PC's scan code in its high byte and the character code in its
// low byte; keys without a character (arrows, function keys, Alt+letters) have 0 there.
constexpr uint16_t key_word(uint8_t scan, uint8_t ch) { return uint16_t(scan << 8 | ch); }

// Scan codes of the PC (US layout) keys the programs name.
namespace key_scan {
constexpr uint8_t ESC = 0x01, BACKSPACE = 0x0E, TAB = 0x0F, ENTER = 0x1C, SPACE = 0x39;
constexpr uint8_t F1 = 0x3B, F10 = 0x44, F11 = 0x85, F12 = 0x86;
constexpr uint8_t HOME = 0x47, UP = 0x48, PGUP = 0x49, LEFT = 0x4B, RIGHT = 0x4D;
constexpr uint8_t END = 0x4F, DOWN = 0x50, PGDN = 0x51, INS = 0x52, DEL = 0x53;
constexpr uint8_t SHIFT_TAB = 0x0F;  // with character code 0
}  // namespace key_scan

// The word of a key without a character: its scan code alone.
constexpr uint16_t key_extended(uint8_t scan) { return key_word(scan, 0); }
// The word of function key Fn, 1 to 12 (F11 and F12 have codes of their own).
constexpr uint16_t key_function(int n) {
    return key_extended(n <= 10 ? uint8_t(key_scan::F1 + n - 1) : uint8_t(key_scan::F11 + n - 11));
}

// Character codes of the keys that have one and that the programs name (the low byte
// of their key words).
namespace key_char {
constexpr int BACKSPACE = 8, TAB = 9, ENTER = 13, ESC = 27;
constexpr int DEL = 127;  // what most terminals send for Backspace
}  // namespace key_char

struct KeysEntry {
    std::string bytes;
    uint16_t word;
};
using KeysTable = std::vector<KeysEntry>;

enum class KeysStatus {
    Key,       // word holds a key; used bytes make it up
    NeedMore,  // the bytes are a proper prefix of a sequence: wait for more
    Dropped,   // used bytes were an unknown sequence, to be skipped
    None,      // no bytes
};

struct KeysResult {
    KeysStatus status;
    uint16_t word;
    size_t used;
};

// The xterm (CSI and SS3 forms) and Linux console sequences.
const KeysTable& keys_builtin_table();
// The key capabilities terminfo gives for the terminal set up by setupterm (none before).
KeysTable keys_terminfo_table();
// True once setupterm has been done.
bool keys_terminfo_ready();
// Terminfo's entries first, then the built-in ones; built on first use (and again
// once terminfo is set up).
const KeysTable& keys_terminal_table();

// Decodes the key at the start of bytes. With timed_out (no more bytes came within the
// Esc time) a prefix is not waited on: its first byte becomes a key of its own, so a
// lone Esc is Esc. Esc and a printable byte is Alt with that key: character code 0 and
// the PC's Alt scan code (0 where the PC has none). Bytes past ASCII come one key each,
// character code the byte, scan code 0, so the terminal's text keeps its encoding.
KeysResult keys_decode(const KeysTable& table, const unsigned char* bytes, size_t n, bool timed_out);

// The PC (US layout) scan code of a key typed as one byte (control codes too); 0 when
// it has none.
uint8_t keys_scan_code(uint8_t ch);
// The scan code the PC gives for Alt held with the key of that printable character:
// the key's own code, or 0x78..0x83 for the number row; 0 when it has none.
uint8_t keys_alt_scan_code(uint8_t ch);
