// The socket layer over POSIX UDP: version start-up, loopback datagrams, the error
// codes it reports and host-name lookup. Everything stays on 127.0.0.1.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "qelplat/winsock2.h"

namespace {

// Sends UDP datagrams between sockets of this one process and checks both the results and the
// codes left in WSAGetLastError. WinsockTest brackets each of its tests with WSAStartup and
// WSACleanup; BoundSocket objects are locals of the test body, so they close before the clean-up.
// A failing call returns SOCKET_ERROR and its code has to be read before the next socket call. The
// start-up and errno tests stand outside the fixture, the first because it makes the start-up
// calls itself.
sockaddr_in loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // Swaps the two bytes, so a little-endian machine stores the port in network order: 0x1F90
    // becomes 0x901F. Port 0 stays 0.
    a.sin_port = uint16_t((port >> 8) | (port << 8));
    const uint8_t ip[4] = {127, 0, 0, 1};
    // Copied byte by byte, which is network order on any machine.
    std::memcpy(&a.sin_addr.s_addr, ip, 4);
    return a;
}

sockaddr* generic(sockaddr_in& a) { return reinterpret_cast<sockaddr*>(&a); }

// A non-blocking UDP socket bound to 127.0.0.1 on a port the system picks.
class BoundSocket {
public:
    // Uses EXPECT throughout, because the fatal ASSERT macros return from the function and cannot
    // be used in a constructor.
    BoundSocket() {
        s = socket(AF_INET, SOCK_DGRAM, 0);
        EXPECT_NE(s, INVALID_SOCKET);
        // Any value but zero turns non-blocking mode on. Without it receive would hang in recvfrom
        // when no datagram comes, and its retry limit would mean nothing.
        u_long on = 1;
        EXPECT_EQ(ioctlsocket(s, FIONBIO, &on), 0);
        sockaddr_in any = loopback(0);
        EXPECT_EQ(bind(s, generic(any), int(sizeof any)), 0);
        int length = int(sizeof address);
        // Port 0 let the system choose, so the real port is known only by asking afterwards.
        // Senders then use address as their target.
        EXPECT_EQ(getsockname(s, generic(address), &length), 0);
        EXPECT_EQ(length, 16);
    }
    ~BoundSocket() { closesocket(s); }
    // A copy would close the same socket twice.
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;

    // recvfrom until a datagram comes; loopback delivery is immediate, the few
    // retries only cover a busy machine.
    int receive(char* buf, int len, sockaddr_in* from) {
        // Gives up after 200 tries with a pause of at least 1 ms after each. Only WSAEWOULDBLOCK
        // is retried; another error returns at once, so the caller can still read its code.
        for (int attempt = 0; attempt < 200; ++attempt) {
            // Set anew on each try, as recvfrom takes the room from it and writes the length used
            // back.
            int fromLength = int(sizeof(sockaddr_in));
            const int n = recvfrom(s, buf, len, 0, from ? generic(*from) : nullptr, from ? &fromLength : nullptr);
            if (n != SOCKET_ERROR || WSAGetLastError() != WSAEWOULDBLOCK) return n;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return SOCKET_ERROR;
    }

    SOCKET s = INVALID_SOCKET;
    sockaddr_in address{};
};

class WinsockTest : public ::testing::Test {
protected:
    void SetUp() override {
        WSADATA data{};
        ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    }
    void TearDown() override { EXPECT_EQ(WSACleanup(), 0); }
};

TEST(WinsockStartupTest, GrantsVersionOneOneOnly) {
    struct Case {
        WORD requested;
        int result;
    };
    const Case cases[] = {
        {MAKEWORD(1, 1), 0},
        {MAKEWORD(2, 2), 0}, // a later version is granted 1.1
        {MAKEWORD(1, 0), WSAVERNOTSUPPORTED},
        {MAKEWORD(0, 9), WSAVERNOTSUPPORTED},
    };
    for (const Case& c : cases) {
        WSADATA data{};
        EXPECT_EQ(WSAStartup(c.requested, &data), c.result) << std::hex << c.requested;
        // The version is filled in as 1.1 even when the request is refused, so a caller can see
        // what is on offer.
        EXPECT_EQ(LOBYTE(data.wVersion), 1);
        EXPECT_EQ(HIBYTE(data.wVersion), 1);
        // Only a successful start-up is paired with a clean-up.
        if (c.result == 0) {
            EXPECT_EQ(WSACleanup(), 0);
        }
    }
}

TEST_F(WinsockTest, DatagramRoundTripOnLoopback) {
    BoundSocket a, b;
    EXPECT_NE(a.address.sin_port, 0); // port 0 became the one the system chose
    const sockaddr_in local = loopback(0);
    EXPECT_EQ(std::memcmp(&a.address.sin_addr, &local.sin_addr, 4), 0);

    char none[8];
    // Nothing has been sent yet: an empty socket must report WSAEWOULDBLOCK and not wait.
    EXPECT_EQ(recvfrom(b.s, none, int(sizeof none), 0, nullptr, nullptr), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

    const char message[] = "datagram";
    // Sends the 8 letters without the closing zero, so the byte counts below are 8 and not 9.
    ASSERT_EQ(sendto(a.s, message, 8, 0, generic(b.address), 16), 8);
    char buf[64] = {};
    sockaddr_in from{};
    ASSERT_EQ(b.receive(buf, int(sizeof buf), &from), 8);
    EXPECT_EQ(std::memcmp(buf, message, 8), 0);
    // Compares all 16 bytes, padding included, so from starts zeroed.
    EXPECT_EQ(std::memcmp(&from, &a.address, sizeof from), 0); // the sender, port included
}

TEST_F(WinsockTest, LongerDatagramIsDroppedWithoutOverflow) {
    BoundSocket a, b;
    std::vector<char> big(300, 'x');
    ASSERT_EQ(sendto(a.s, big.data(), int(big.size()), 0, generic(b.address), 16), 300);
    ASSERT_EQ(sendto(a.s, "ok", 2, 0, generic(b.address), 16), 2);

    char buf[32];
    // Only 16 of the 32 bytes are offered to the receive. The marks in the other half reveal a
    // write beyond that limit.
    std::memset(buf, '-', sizeof buf);
    // 300 bytes do not fit in 16. The call must report the error, not a shortened datagram that
    // passes for a whole one.
    EXPECT_EQ(b.receive(buf, 16, nullptr), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEMSGSIZE);
    for (size_t k = 16; k < sizeof buf; ++k) EXPECT_EQ(buf[k], '-') << k;
    // The long one is gone; the next datagram comes whole.
    EXPECT_EQ(b.receive(buf, 16, nullptr), 2);
    EXPECT_EQ(std::memcmp(buf, "ok", 2), 0);
}

TEST_F(WinsockTest, OptionsAndABusyPort) {
    BoundSocket a;
    int size = 262144;
    EXPECT_EQ(setsockopt(a.s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&size), int(sizeof size)), 0);
    int on = 1;
    EXPECT_EQ(setsockopt(a.s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<char*>(&on), int(sizeof on)), 0);

    SOCKET second = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_NE(second, INVALID_SOCKET);
    // The address holds the port a already has, so binding a second socket to it must fail.
    EXPECT_EQ(bind(second, generic(a.address), 16), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEADDRINUSE);
    EXPECT_EQ(closesocket(second), 0);
}

TEST_F(WinsockTest, RefusedRequestsReportTheirCodes) {
    BoundSocket a;
    int value = 1;
    const char* v = reinterpret_cast<const char*>(&value);
    u_long on = 1;
    char buf[4];
    // socket returns a handle and not a status. This turns INVALID_SOCKET into SOCKET_ERROR, so
    // one check serves the whole table.
    const auto failed = [](SOCKET s) { return s == INVALID_SOCKET ? SOCKET_ERROR : 0; };
    // The calls are stored as functions and run in the loop, where each code is read right after
    // its own call. Run while the table was built, they would leave only the last code to read.
    const struct {
        const char* what;
        std::function<int()> call;
        int code;
    } cases[] = {
        {"other family", [&] { return failed(socket(23, SOCK_DGRAM, 0)); }, WSAEAFNOSUPPORT},
        {"stream socket", [&] { return failed(socket(AF_INET, 1, 0)); }, WSAESOCKTNOSUPPORT},
        {"other protocol", [&] { return failed(socket(AF_INET, SOCK_DGRAM, 6)); }, WSAEPROTONOSUPPORT},
        {"unknown option", [&] { return setsockopt(a.s, SOL_SOCKET, 0x0004, v, 4); }, WSAENOPROTOOPT},
        {"short option", [&] { return setsockopt(a.s, SOL_SOCKET, SO_RCVBUF, v, 2); }, WSAEFAULT},
        {"unknown ioctl", [&] { return ioctlsocket(a.s, 0x4004667F, &on); }, WSAEINVAL},
        {"receive flags", [&] { return recvfrom(a.s, buf, 4, 1, nullptr, nullptr); }, WSAEOPNOTSUPP},
        {"short sender room",
         [&] {
             sockaddr_in from{};
             // Room for 8 bytes where a sender address takes 16.
             int length = 8;
             return recvfrom(a.s, buf, 4, 0, generic(from), &length);
         },
         WSAEFAULT},
        {"invalid handle", [&] { return closesocket(INVALID_SOCKET); }, WSAENOTSOCK},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.call(), SOCKET_ERROR) << c.what;
        EXPECT_EQ(WSAGetLastError(), c.code) << c.what;
    }
}

TEST(WinsockErrorTest, ErrnoValuesMapToSocketCodes) {
    // Two rows are easy to get wrong. A refused connection becomes WSAECONNRESET, as Windows
    // reports an unreachable UDP port that way. EAGAIN and EWOULDBLOCK are the same number on
    // Linux, so a switch there cannot have a case for both.
    const struct {
        int errnoValue;
        int code;
    } cases[] = {
        {EAGAIN, WSAEWOULDBLOCK},     {EWOULDBLOCK, WSAEWOULDBLOCK},  {ECONNREFUSED, WSAECONNRESET},
        {ECONNRESET, WSAECONNRESET},  {EADDRINUSE, WSAEADDRINUSE},    {EADDRNOTAVAIL, WSAEADDRNOTAVAIL},
        {EMSGSIZE, WSAEMSGSIZE},      {EBADF, WSAENOTSOCK},           {EACCES, WSAEACCES},
        {ENETUNREACH, WSAENETUNREACH}, {EHOSTUNREACH, WSAEHOSTUNREACH}, {EINTR, WSAEINTR},
        {ENOMEM, WSAENOBUFS},         {EIO, WSASYSCALLFAILURE},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::wsaErrorFromErrno(c.errnoValue), c.code) << c.errnoValue;
}

TEST_F(WinsockTest, HostLookup) {
    // An address in dotted form needs no name server, so the test works without a network.
    const hostent* h = gethostbyname("127.0.0.1");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->h_addrtype, AF_INET);
    EXPECT_EQ(h->h_length, 4);
    ASSERT_NE(h->h_addr_list[0], nullptr);
    const uint8_t expected[4] = {127, 0, 0, 1};
    EXPECT_EQ(std::memcmp(h->h_addr_list[0], expected, 4), 0);
    // The address list ends with a null pointer, and here it holds a single entry.
    EXPECT_EQ(h->h_addr_list[1], nullptr);

    EXPECT_EQ(gethostbyname(""), nullptr);
    EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);
    // A null name is a bad argument, with a code of its own, and not a name that was looked up and
    // not found.
    EXPECT_EQ(gethostbyname(nullptr), nullptr);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
}

} // namespace
