// The Windows Sockets 1.1 calls the network connection makes, over POSIX UDP
// sockets: start-up, one non-blocking IPv4 datagram socket per connection, its
// options, binding, sending, receiving and host-name lookup. Failures return
// SOCKET_ERROR (or INVALID_SOCKET, or null) and leave a WSA error code for
// WSAGetLastError, as the engine expects.
//
// There is no null form of this layer: both backends use real sockets. Tests need
// none, because the engine emulates 127.0.0.1 in memory by default; the tests that
// open real sockets bind them to 127.0.0.1 only.
#pragma once

#include <cstdint>

#include "qelplat/win32.h"
#include "qelplat/wsa_errors.h"

using SOCKET = uintptr_t;
using u_long = unsigned long;
using u_short = unsigned short;

constexpr SOCKET INVALID_SOCKET = ~SOCKET(0);
constexpr int SOCKET_ERROR = -1;

constexpr int AF_INET = 2;
constexpr int SOCK_DGRAM = 2;
constexpr int IPPROTO_UDP = 17;
constexpr uint32_t INADDR_ANY = 0;

// ioctlsocket command: argument not 0 makes the socket non-blocking.
constexpr long FIONBIO = 0x8004667E;

// setsockopt level and options.
constexpr int SOL_SOCKET = 0xFFFF;
constexpr int SO_BROADCAST = 0x0020;
constexpr int SO_RCVBUF = 0x1002;

// The version word: low byte major, high byte minor.
#ifndef MAKEWORD
#define MAKEWORD(low, high) (WORD(BYTE(low) | (WORD(BYTE(high)) << 8)))
#endif
#ifndef LOBYTE
#define LOBYTE(w) (BYTE(WORD(w) & 0xFF))
#endif
#ifndef HIBYTE
#define HIBYTE(w) (BYTE((WORD(w) >> 8) & 0xFF))
#endif

struct WSADATA {
    WORD wVersion;     // the version granted
    WORD wHighVersion; // the highest version the layer offers
};
using LPWSADATA = WSADATA*;

struct in_addr {
    uint32_t s_addr; // network byte order
};

// The 16-byte IPv4 socket address: family, port and address in network byte order,
// eight zero bytes.
struct sockaddr_in {
    uint16_t sin_family;
    uint16_t sin_port;
    in_addr sin_addr;
    char sin_zero[8];
};
static_assert(sizeof(sockaddr_in) == 16, "the IPv4 socket address is 16 bytes");

// The generic address the calls take; an IPv4 address is a sockaddr_in.
struct sockaddr {
    uint16_t sa_family;
    char sa_data[14];
};
static_assert(sizeof(sockaddr) == 16, "the socket address is 16 bytes");

struct hostent {
    char* h_name;
    char** h_aliases;
    short h_addrtype;
    short h_length;
    char** h_addr_list; // null-terminated; each entry h_length bytes in network order
};

// Version 1.1 is the one offered: a request for a later one is granted 1.1, an
// earlier one is refused with WSAVERNOTSUPPORTED (the result, not the last error).
// Neither call holds state, so the others work without them.
int WSAStartup(WORD versionRequested, LPWSADATA data);
int WSACleanup();
// The code of the last failed call of this thread; errno values are mapped, and a
// refused datagram (ECONNREFUSED) reads as WSAECONNRESET.
int WSAGetLastError();

// Only AF_INET with SOCK_DGRAM (protocol 0 or IPPROTO_UDP) is offered.
SOCKET socket(int af, int type, int protocol);
int closesocket(SOCKET s);
int ioctlsocket(SOCKET s, long cmd, u_long* argp);
// SOL_SOCKET with SO_RCVBUF or SO_BROADCAST, an int value.
int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen);
int bind(SOCKET s, const sockaddr* name, int namelen);
int getsockname(SOCKET s, sockaddr* name, int* namelen);
// Flags must be 0. Interrupted calls are retried.
int sendto(SOCKET s, const char* buf, int len, int flags, const sockaddr* to, int tolen);
// Flags must be 0. Interrupted calls are retried. A waiting datagram longer than
// `len` is dropped: the call fails with WSAEMSGSIZE.
// WSAEWOULDBLOCK on a non-blocking socket with nothing waiting; WSAECONNRESET when an
// earlier datagram was refused by its destination.
int recvfrom(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromlen);
// IPv4 addresses of a host name or of dotted numbers; the result lives until the
// thread's next call. Null on failure, with WSAHOST_NOT_FOUND, WSATRY_AGAIN or
// WSANO_RECOVERY.
hostent* gethostbyname(const char* name);

namespace plat {
// The socket error code the layer reports for an errno value (shown to tests).
int wsaErrorFromErrno(int errnoValue);
} // namespace plat
