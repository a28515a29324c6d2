// The stty words of a line reached over the network, read here instead of by stty:
// the speed, data bits, parity, stop bits and flow control that an RFC 2217 device
// server is asked to set, and the speed a raw TCP line is timed by. Words that only
// shape a local terminal (raw, clocal, echo, ...) mean nothing on a socket and are
// passed over; any other word is refused, as stty refuses what it doesn't know.
#pragma once
#include <string>

enum class NetParity { Keep, None, Odd, Even, Mark, Space };
enum class NetFlow { Keep, None, XonXoff, RtsCts };

struct NetLineParams {
    unsigned baud = 0;       // 0: keep the line's speed
    unsigned data_bits = 0;  // 5 to 8; 0: keep
    NetParity parity = NetParity::Keep;
    unsigned stop_bits = 0;  // 1 or 2; 0: keep
    NetFlow flow = NetFlow::Keep;
};

// False with a message naming the first word that can't be used.
bool net_stty_parse(const std::string& words, NetLineParams& params, std::string& message);

// Bits on the wire for one character (start, data, parity, stop), the unknown parts
// taken as 8N1.
unsigned net_bits_per_char(const NetLineParams& params);
