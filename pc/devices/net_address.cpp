/*
 * Splits a tcp: or rfc2217: device name into host and port, checks both, and turns an address into
 * gensio's connection string. The prefix decides first whether the name is a network form at all.
 * Kind, host and port are filled in before the checks, so the address counts only after Ok.
 */
#include "pc/devices/net_address.h"

#include <cctype>

namespace {

bool host_char(unsigned char c) { return std::isalnum(c) || c == '.' || c == '-' || c == '_'; }

// Commas and parentheses never pass, so a host can't add fields to the string net_address_gensio
// builds; a colon or percent sign needs brackets.
bool valid_host(const std::string& host, bool bracketed) {
    if (host.empty()) return false;
    for (unsigned char c : host) {
        if (host_char(c)) continue;
        if (bracketed && (c == ':' || c == '%')) continue;
        return false;
    }
    return true;
}

bool valid_port(const std::string& port) {
    // With five digits at most, n stays below 100000 and can't overflow; 65536 still fails the
    // range check.
    if (port.empty() || port.size() > 5) return false;
    unsigned long n = 0;
    for (unsigned char c : port) {
        if (!std::isdigit(c)) return false;
        n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= 65535;
}

}  // namespace

NetParse net_address_parse(const std::string& device, NetAddress& address, std::string& message) {
    std::string rest;
    if (device.rfind("tcp:", 0) == 0) {
        address.kind = NetKind::Tcp;
        rest = device.substr(4);
    } else if (device.rfind("rfc2217:", 0) == 0) {
        address.kind = NetKind::Rfc2217;
        rest = device.substr(8);
    } else {
        return NetParse::NotNetwork;
    }
    bool bracketed = !rest.empty() && rest[0] == '[';
    size_t colon;
    if (bracketed) {
        size_t close = rest.find(']');
        if (close == std::string::npos || close + 1 >= rest.size() || rest[close + 1] != ':') {
            message = "the address must be HOST:PORT, an IPv6 host in brackets";
            return NetParse::Bad;
        }
        // For [::1]:4000, close is 4: host is ::1, colon 5 and port 4000.
        address.host = rest.substr(1, close - 1);
        colon = close + 1;
    } else {
        // The first colon splits, so a bare ::1:4000 has an empty host and is refused.
        colon = rest.find(':');
        if (colon == std::string::npos) {
            message = "the address must be HOST:PORT";
            return NetParse::Bad;
        }
        address.host = rest.substr(0, colon);
    }
    address.port = rest.substr(colon + 1);
    if (!valid_host(address.host, bracketed)) {
        message = "'" + address.host + "' is no host name";
        return NetParse::Bad;
    }
    if (!valid_port(address.port)) {
        message = "'" + address.port + "' is no port (1 to 65535)";
        return NetParse::Bad;
    }
    return NetParse::Ok;
}

std::string net_address_gensio(const NetAddress& address) {
    std::string tcp = "tcp," + address.host + "," + address.port;
    return address.kind == NetKind::Rfc2217 ? "telnet(rfc2217)," + tcp : tcp;
}
