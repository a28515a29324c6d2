/*
 * Picks the line class from the device name alone: a network form, even a malformed one, gets
 * NetworkLine, anything else TtyLine.
 */
#include "pc/devices/line_io.h"
#include "pc/devices/net_address.h"
#include "pc/devices/network_line.h"
#include "pc/devices/tty_line.h"

std::unique_ptr<LineIo> line_for_device(const std::string& device, const Clock& clock, Signals& signals) {
    NetAddress address;
    std::string why;
    if (net_address_parse(device, address, why) != NetParse::NotNetwork) return std::make_unique<NetworkLine>(clock, signals);
    return std::make_unique<TtyLine>(signals);
}
