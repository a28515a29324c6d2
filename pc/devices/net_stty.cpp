/*
 * Turns stty words into the settings asked of a device server, and counts the bits a character
 * takes with them. Parity and flow control depend on several words that can come in any order, so
 * the loop notes those and the choice is made after it; speed, data bits and stop bits are stored
 * at once. A setting that no word decides keeps the value params came with.
 */
#include "pc/devices/net_stty.h"

#include <sstream>

namespace {

constexpr unsigned SPEEDS[] = {50,     75,     110,    134,     150,     200,     300,     600,
                               1200,   1800,   2400,   4800,    9600,    19200,   38400,   57600,
                               115200, 230400, 460800, 500000,  576000,  921600,  1000000, 1152000,
                               1500000, 2000000, 2500000, 3000000, 3500000, 4000000};

// Words for the local terminal's own processing: nothing of them reaches the wire.
const char* const LOCAL_WORDS[] = {"raw",   "-raw",   "cooked", "clocal", "-clocal", "cread", "-cread",
                                   "hupcl", "-hupcl", "echo",   "-echo",  "icanon",  "-icanon", "isig",
                                   "-isig", "opost",  "-opost", "ixoff",  "-ixoff",  "sane"};

bool speed_word(const std::string& word, unsigned& baud) {
    // Seven digits at most keep n from overflowing. baud is written on a match alone, so a failed
    // try leaves it as it was.
    if (word.empty() || word.size() > 7) return false;
    unsigned n = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + unsigned(c - '0');
    }
    for (unsigned s : SPEEDS)
        if (s == n) {
            baud = n;
            return true;
        }
    return false;
}

bool local_word(const std::string& word) {
    for (const char* w : LOCAL_WORDS)
        if (word == w) return true;
    return false;
}

// Unset is a word not given, as against one given with a minus: with neither ixon nor crtscts
// named, the flow control stays as it was.
enum class Tri { Unset, On, Off };

}  // namespace

bool net_stty_parse(const std::string& words, NetLineParams& params, std::string& message) {
    std::istringstream in(words);
    std::string word;
    Tri parenb = Tri::Unset, parodd = Tri::Unset, cmspar = Tri::Unset, ixon = Tri::Unset, crtscts = Tri::Unset;
    while (in >> word) {
        bool off = word[0] == '-';
        std::string bare = off ? word.substr(1) : word;
        Tri value = off ? Tri::Off : Tri::On;
        if (!off && (word == "ospeed" || word == "ispeed")) {
            std::string speed;
            // A speed word at the end, with no number after it, fails here too.
            if (!(in >> speed) || !speed_word(speed, params.baud)) {
                message = "invalid speed after '" + word + "'";
                return false;
            }
        } else if (!off && speed_word(word, params.baud)) {
        } else if (!off && word.size() == 3 && word[0] == 'c' && word[1] == 's' && word[2] >= '5' && word[2] <= '8') {
            params.data_bits = unsigned(word[2] - '0');
        } else if (bare == "parenb") {
            parenb = value;
        } else if (bare == "parodd") {
            parodd = value;
        } else if (bare == "cmspar") {
            cmspar = value;
        } else if (bare == "cstopb") {
            params.stop_bits = off ? 1 : 2;
        } else if (bare == "ixon") {
            ixon = value;
        } else if (bare == "crtscts") {
            crtscts = value;
        } else if (!local_word(word)) {
            message = "'" + word + "' can't be set on a network line";
            return false;
        }
    }
    // parodd and cmspar count when parenb is on: all three give Mark, parenb and cmspar without
    // parodd give Space.
    if (parenb == Tri::Off) params.parity = NetParity::None;
    else if (parenb == Tri::On) {
        bool odd = parodd == Tri::On;
        if (cmspar == Tri::On) params.parity = odd ? NetParity::Mark : NetParity::Space;
        else params.parity = odd ? NetParity::Odd : NetParity::Even;
    }
    // RTS/CTS wins when both are on; a minus gives None if neither is on.
    if (crtscts == Tri::On) params.flow = NetFlow::RtsCts;
    else if (ixon == Tri::On) params.flow = NetFlow::XonXoff;
    else if (crtscts == Tri::Off || ixon == Tri::Off) params.flow = NetFlow::None;
    return true;
}

// Settings left open count as 8 data bits, no parity and 1 stop bit: 1 + 8 + 0 + 1 = 10. With cs7,
// parenb and cstopb it is 1 + 7 + 1 + 2 = 11.
unsigned net_bits_per_char(const NetLineParams& params) {
    unsigned data = params.data_bits ? params.data_bits : 8;
    unsigned parity = params.parity == NetParity::Keep || params.parity == NetParity::None ? 0 : 1;
    unsigned stop = params.stop_bits ? params.stop_bits : 1;
    return 1 + data + parity + stop;
}
