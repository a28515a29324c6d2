// A serial line reached over the network: `tcp:HOST:PORT` (a raw TCP port of a device
// server, or ser2net's tcp accepter) or `rfc2217:HOST:PORT` (telnet with the COM port
// option, which also sets the line's speed, framing and flow control). An IPv6 host
// is written in brackets: `tcp:[::1]:4000`.
#pragma once
#include <string>

enum class NetKind { Tcp, Rfc2217 };

struct NetAddress {
    NetKind kind = NetKind::Tcp;
    std::string host;
    std::string port;
};

enum class NetParse {
    NotNetwork,  // a path: the line is a device or a file
    Ok,
    Bad,         // a network form with a missing or odd host or port: message says which
};

NetParse net_address_parse(const std::string& device, NetAddress& address, std::string& message);

// The connection string gensio reads for the address.
std::string net_address_gensio(const NetAddress& address);
