// Terminal input bytes to PC key words, as a pure function over a byte span: given the
// bytes seen so far it names one key and how many bytes it took, or says that they are
// the start of a longer sequence and more must come. Escape sequences are data: a table
// from terminfo, then built-in entries for xterm and the Linux console.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct KeysEntry {
    std::string bytes;
    uint16_t word;
};
using KeysTable = std::vector<KeysEntry>;

enum class KeysStatus {
    KEY,        // word holds a key; used bytes make it up
    NEED_MORE,  // the bytes are a proper prefix of a sequence: wait for more
    DROPPED,    // used bytes were an unknown sequence, to be skipped
    NONE,       // no bytes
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
// lone Esc is Esc.
KeysResult keys_decode(const KeysTable& table, const unsigned char* bytes, size_t n, bool timed_out);

// The PC (US layout) scan code of a key typed as one byte (control codes too); 0 when
// it has none.
uint8_t keys_scan_code(uint8_t ch);
// The code page 437 byte for a Unicode code point; '?' when that page lacks it.
uint8_t keys_cp437(uint32_t code_point);
