/*
 * Checks a network serial line from its name to its bytes: one parser turns a device name into a
 * NetAddress, another turns stty words into NetLineParams, and a NetLine opens such an address and
 * carries data. The parser tests are tables and use no socket. The NetLine tests connect over
 * loopback to a Listener run in the same thread, so the line is opened first and accepted second,
 * and its progress is driven by repeated calls of wait, bounded by a loop count.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "pc/devices/net_address.h"
#include "pc/dos/clock.h"
#include "pc/process/lifecycle.h"
#include "pc/process/signals.h"
#include "pc/devices/net_line.h"
#include "pc/devices/net_stty.h"

namespace {

TEST(NetAddress, NetworkFormsAndPaths) {
    struct Case {
        const char* device;
        NetParse parse;
        NetKind kind;
        const char* host;
        const char* port;
        const char* gensio;
    };
    // Bad means a known prefix with a faulty rest; NotNetwork means the name has no network
    // prefix, and "tcpx" shows that the prefix must match whole. Ports run from 1 to 65535, and a
    // bracketed IPv6 host loses its brackets.
    const Case cases[] = {
        {"tcp:10.0.0.7:4001", NetParse::Ok, NetKind::Tcp, "10.0.0.7", "4001", "tcp,10.0.0.7,4001"},
        {"rfc2217:ds-mill3.shop:2001", NetParse::Ok, NetKind::Rfc2217, "ds-mill3.shop", "2001",
         "telnet(rfc2217),tcp,ds-mill3.shop,2001"},
        {"tcp:[::1]:7000", NetParse::Ok, NetKind::Tcp, "::1", "7000", "tcp,::1,7000"},
        {"/dev/ttyUSB0", NetParse::NotNetwork, NetKind::Tcp, "", "", ""},
        {"tcpx:1:2", NetParse::NotNetwork, NetKind::Tcp, "", "", ""},
        {"tcp:host", NetParse::Bad, NetKind::Tcp, "", "", ""},
        {"tcp::4000", NetParse::Bad, NetKind::Tcp, "", "", ""},
        {"tcp:host:0", NetParse::Bad, NetKind::Tcp, "", "", ""},
        {"tcp:host:65536", NetParse::Bad, NetKind::Tcp, "", "", ""},
        {"tcp:host:40a", NetParse::Bad, NetKind::Tcp, "", "", ""},
        {"rfc2217:a,b:4000", NetParse::Bad, NetKind::Rfc2217, "", "", ""},
        {"tcp:[::1:4000", NetParse::Bad, NetKind::Tcp, "", "", ""},
    };
    for (const Case& c : cases) {
        NetAddress a;
        std::string message;
        EXPECT_EQ(net_address_parse(c.device, a, message), c.parse) << c.device;
        if (c.parse == NetParse::Bad) {
            EXPECT_FALSE(message.empty()) << c.device;
        }
        if (c.parse != NetParse::Ok) continue;
        EXPECT_EQ(a.kind, c.kind) << c.device;
        EXPECT_EQ(a.host, c.host) << c.device;
        EXPECT_EQ(a.port, c.port) << c.device;
        EXPECT_EQ(net_address_gensio(a), c.gensio) << c.device;
    }
}

TEST(NetStty, WordsBecomeTheLineSettings) {
    struct Case {
        const char* words;
        unsigned baud, data_bits;
        NetParity parity;
        unsigned stop_bits;
        NetFlow flow;
        unsigned bits_per_char;
    };
    // A setting that no word names stays 0 or Keep. The character length counts start, data,
    // parity and stop bits, with 8 data bits and 1 stop bit assumed when unset: the second row
    // gives 1 + 7 + 1 + 2 = 11, the empty one 1 + 8 + 0 + 1 = 10.
    const Case cases[] = {
        {"", 0, 0, NetParity::Keep, 0, NetFlow::Keep, 10},
        {"9600 cs7 parenb -parodd cstopb ixon", 9600, 7, NetParity::Even, 2, NetFlow::XonXoff, 11},
        {"4800 cs7 parenb parodd -cstopb", 4800, 7, NetParity::Odd, 1, NetFlow::Keep, 10},
        {"115200 cs8 -parenb crtscts", 115200, 8, NetParity::None, 0, NetFlow::RtsCts, 10},
        {"ospeed 19200 parenb parodd cmspar", 19200, 0, NetParity::Mark, 0, NetFlow::Keep, 11},
        {"parenb cmspar -ixon -crtscts", 0, 0, NetParity::Space, 0, NetFlow::None, 11},
        {"raw -echo clocal 2400", 2400, 0, NetParity::Keep, 0, NetFlow::Keep, 10},
    };
    for (const Case& c : cases) {
        NetLineParams p;
        std::string message;
        ASSERT_TRUE(net_stty_parse(c.words, p, message)) << c.words << ": " << message;
        EXPECT_EQ(p.baud, c.baud) << c.words;
        EXPECT_EQ(p.data_bits, c.data_bits) << c.words;
        EXPECT_EQ(p.parity, c.parity) << c.words;
        EXPECT_EQ(p.stop_bits, c.stop_bits) << c.words;
        EXPECT_EQ(p.flow, c.flow) << c.words;
        EXPECT_EQ(net_bits_per_char(p), c.bits_per_char) << c.words;
    }
}

TEST(NetStty, WordsThatCantReachTheLineAreRefusedByName) {
    for (const char* words : {"9600 -icrnl", "9601", "cs9", "ospeed", "ospeed fast", "onlcr"}) {
        NetLineParams p;
        std::string message;
        EXPECT_FALSE(net_stty_parse(words, p, message)) << words;
        EXPECT_FALSE(message.empty()) << words;
    }
    // Refusing is not enough: with a good word ahead of the bad one, the message must name the bad
    // one.
    NetLineParams p;
    std::string message;
    net_stty_parse("9600 -icrnl", p, message);
    EXPECT_NE(message.find("-icrnl"), std::string::npos) << message;
}

// A loopback listener standing for a device server in raw TCP mode.
class Listener {
public:
    Listener() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port in the address is still 0, so the kernel picks a free one; getsockname below
        // reads it back for address().
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        // The backlog lets a connection complete before accept is called, which is what allows one
        // thread to play both ends.
        listen(fd_, 1);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~Listener() {
        if (peer_ >= 0) ::close(peer_);
        if (fd_ >= 0) ::close(fd_);
    }
    NetAddress address() const { return {NetKind::Tcp, "127.0.0.1", std::to_string(port_)}; }
    int accept_peer() { return peer_ = accept(fd_, nullptr, nullptr); }
    void stop_listening() {
        ::close(fd_);
        // Keeps the destructor from closing the same descriptor number again, which may belong to
        // something else by then.
        fd_ = -1;
    }
    int peer() const { return peer_; }

private:
    int fd_ = -1;
    int peer_ = -1;
    unsigned port_ = 0;
};

TEST(NetLine, BytesBothWaysThenThePeerCloses) {
    Listener server;
    Clock clock;
    UndoStack undo;
    Signals signals{undo};
    NetLine line(clock, signals);
    ASSERT_TRUE(line.open(server.address(), {}, StopKey{}).ok()) << line.error_text();
    ASSERT_GE(server.accept_peer(), 0);
    std::string sent = "%\r\nN10 G01 X1.\r\n%\r\n";
    size_t off = 0;
    // write may take only part of the bytes: off moves on by what it took, and the rest is offered
    // again after a wait.
    for (int i = 0; off < sent.size() && i < 100; ++i) {
        Result<size_t> k = line.write(sent.data() + off, sent.size() - off);
        ASSERT_TRUE(k.ok());
        off += *k;
        if (off < sent.size()) line.wait(50, StopKey{});
    }
    std::string got(sent.size(), '\0');
    ASSERT_EQ(::recv(server.peer(), got.data(), got.size(), MSG_WAITALL), ssize_t(sent.size()));
    EXPECT_EQ(got, sent);
    for (int i = 0; i < 100 && line.queued() != 0; ++i) line.wait(10, StopKey{});
    EXPECT_EQ(line.queued(), 0);

    // 0x13 is XOFF in software flow control; on this line it must arrive as an ordinary byte.
    ASSERT_EQ(::send(server.peer(), "\x13", 1, 0), 1);
    char back[8];
    size_t n = 0;
    for (int i = 0; i < 100 && n == 0; ++i) {
        line.wait(50, StopKey{});
        n = line.read(back, sizeof back);
    }
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(back[0], '\x13');

    ::shutdown(server.peer(), SHUT_RDWR);
    bool closed = false;
    // The end of the connection is learnt from wait, and from then on write must fail.
    for (int i = 0; i < 100 && !closed; ++i) closed = line.wait(50, StopKey{}).closed;
    EXPECT_TRUE(closed);
    EXPECT_FALSE(line.write("x", 1).ok());
}

TEST(NetLine, RefusedConnectionSaysSo) {
    Listener server;
    // Takes the address while the port is still bound; once the listener is closed, nothing
    // answers there and the connection is refused.
    NetAddress address = server.address();
    server.stop_listening();
    Clock clock;
    UndoStack undo;
    Signals signals{undo};
    NetLine line(clock, signals);
    EXPECT_EQ(line.open(address, {}, StopKey{}).error(), ECONNREFUSED);
    EXPECT_NE(line.error_text().find("refused"), std::string::npos) << line.error_text();
    EXPECT_FALSE(line.is_open());
}

}  // namespace
