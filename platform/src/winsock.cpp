// The Windows Sockets 1.1 calls over POSIX UDP sockets (the system calls themselves
// are in udp_posix.cpp). Start-up and clean-up hold no state: the layer only checks
// and reports the version.
#include "qelplat/winsock2.h"

#include <cstring>
#include <string>
#include <vector>

#include "udp_posix.h"

namespace {

// Kept per thread, so a failure on one thread does not disturb the code another is about to read.
// Only failing calls write it and a success does not reset it, so it tells something only right
// after a call that reported failure. WSAStartup returns its code directly and leaves this alone.
thread_local int lastError = 0;

int failWith(int code) {
    lastError = code;
    return SOCKET_ERROR;
}

SOCKET invalidWith(int code) {
    lastError = code;
    return INVALID_SOCKET;
}

// Accepts 1 to 0x7FFFFFFF, the range in which the narrowing cast in fd() keeps the value. The
// socket calls below test this before they use fd().
bool validHandle(SOCKET s) { return s != INVALID_SOCKET && s != 0 && s <= SOCKET(0x7FFFFFFF); }

int fd(SOCKET s) { return int(s); }

// The record gethostbyname hands out; it lives until the thread's next lookup.
struct HostRecord {
    std::string name;
    std::vector<uint32_t> addresses;
    std::vector<char*> list;
    // An alias list with no entries: just the null that ends it.
    char* noAliases[1] = {nullptr};
    hostent entry{};
};
thread_local HostRecord hostRecord;

} // namespace

int WSAStartup(WORD versionRequested, LPWSADATA data) {
    if (!data) return WSAEFAULT;
    // The low byte holds the major version and the high byte the minor: 0x0101 asks for 1.1,
    // 0x0202 for 2.2.
    const BYTE major = LOBYTE(versionRequested);
    const BYTE minor = HIBYTE(versionRequested);
    data->wHighVersion = MAKEWORD(1, 1);
    // Only requests below 1.1 are refused: 0x0001 is 1.0, with major 1 and minor 0. Both version
    // fields are filled in even then, so the caller can see what is offered.
    if (major < 1 || (major == 1 && minor < 1)) {
        data->wVersion = MAKEWORD(1, 1);
        return WSAVERNOTSUPPORTED;
    }
    // The one version offered: a request for a later one is granted 1.1.
    data->wVersion = MAKEWORD(1, 1);
    return 0;
}

int WSACleanup() { return 0; }

int WSAGetLastError() { return lastError; }

SOCKET socket(int af, int type, int protocol) {
    if (af != AF_INET) return invalidWith(WSAEAFNOSUPPORT);
    if (type != SOCK_DGRAM) return invalidWith(WSAESOCKTNOSUPPORT);
    // Protocol 0 leaves the choice to the socket type, which for a datagram socket means UDP.
    if (protocol != 0 && protocol != IPPROTO_UDP) return invalidWith(WSAEPROTONOSUPPORT);
    int error = 0;
    const int handle = plat::udp::open(error);
    if (handle < 0) return invalidWith(error);
    return SOCKET(handle);
}

int closesocket(SOCKET s) {
    if (!validHandle(s)) return failWith(WSAENOTSOCK);
    int error = 0;
    return plat::udp::close(fd(s), error) == 0 ? 0 : failWith(error);
}

int ioctlsocket(SOCKET s, long cmd, u_long* argp) {
    if (!validHandle(s)) return failWith(WSAENOTSOCK);
    if (cmd != FIONBIO) return failWith(WSAEINVAL);
    if (!argp) return failWith(WSAEFAULT);
    int error = 0;
    // Any nonzero argument turns non-blocking mode on, and zero turns it off.
    return plat::udp::setNonBlocking(fd(s), *argp != 0, error) == 0 ? 0 : failWith(error);
}

int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen) {
    if (!validHandle(s)) return failWith(WSAENOTSOCK);
    if (level != SOL_SOCKET) return failWith(WSAEINVAL);
    if (!optval || optlen < int(sizeof(int))) return failWith(WSAEFAULT);
    int value;
    // Copied bytewise because a char pointer need not be aligned for an int. The length test above
    // guarantees that enough bytes are there.
    std::memcpy(&value, optval, sizeof value);
    plat::udp::Option option;
    if (optname == SO_RCVBUF)
        option = plat::udp::Option::ReceiveBuffer;
    else if (optname == SO_BROADCAST)
        option = plat::udp::Option::Broadcast;
    else
        return failWith(WSAENOPROTOOPT);
    int error = 0;
    return plat::udp::setOption(fd(s), option, value, error) == 0 ? 0 : failWith(error);
}

int bind(SOCKET s, const sockaddr* name, int namelen) {
    if (!validHandle(s)) return failWith(WSAENOTSOCK);
    if (!name || namelen < int(sizeof(sockaddr_in))) return failWith(WSAEFAULT);
    if (name->sa_family != AF_INET) return failWith(WSAEAFNOSUPPORT);
    int error = 0;
    return plat::udp::bind(fd(s), name, error) == 0 ? 0 : failWith(error);
}

int getsockname(SOCKET s, sockaddr* name, int* namelen) {
    if (!validHandle(s)) return failWith(WSAENOTSOCK);
    // namelen is read as the buffer's capacity here and overwritten with the size of the address
    // on success.
    if (!name || !namelen || *namelen < int(sizeof(sockaddr_in))) return failWith(WSAEFAULT);
    int error = 0;
    if (plat::udp::localAddress(fd(s), name, error) != 0) return failWith(error);
    *namelen = int(sizeof(sockaddr_in));
    return 0;
}

int sendto(SOCKET s, const char* buf, int len, int flags, const sockaddr* to, int tolen) {
    if (!validHandle(s)) return failWith(WSAENOTSOCK);
    if (flags != 0) return failWith(WSAEOPNOTSUPP);
    // A null buffer is accepted only with length 0, which sends an empty datagram. Refusing
    // negative lengths here also keeps the size_t cast below from turning -1 into a huge count.
    if (len < 0 || (!buf && len > 0) || !to || tolen < int(sizeof(sockaddr_in))) return failWith(WSAEFAULT);
    if (to->sa_family != AF_INET) return failWith(WSAEAFNOSUPPORT);
    int error = 0;
    const long n = plat::udp::sendTo(fd(s), buf, size_t(len), to, error);
    return n < 0 ? failWith(error) : int(n);
}

int recvfrom(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromlen) {
    if (!validHandle(s)) return failWith(WSAENOTSOCK);
    if (flags != 0) return failWith(WSAEOPNOTSUPP);
    if (len < 0 || (!buf && len > 0)) return failWith(WSAEFAULT);
    // The sender's address is optional, but a caller that asks for it must also pass a length with
    // room for a sockaddr_in.
    if (from && (!fromlen || *fromlen < int(sizeof(sockaddr_in)))) return failWith(WSAEFAULT);
    int error = 0;
    const long n = plat::udp::receiveFrom(fd(s), buf, size_t(len), from, error);
    // Only a negative count is a failure; 0 is a valid result, since a UDP datagram may be empty.
    if (n < 0) return failWith(error);
    if (fromlen) *fromlen = int(sizeof(sockaddr_in));
    return int(n);
}

hostent* gethostbyname(const char* name) {
    if (!name) {
        lastError = WSAEFAULT;
        return nullptr;
    }
    HostRecord& r = hostRecord;
    int error = 0;
    if (plat::udp::resolve(name, r.addresses, error) != 0) {
        lastError = error;
        return nullptr;
    }
    r.name = name;
    r.list.clear();
    // The list points into r.addresses itself, so it is built only after resolve has filled the
    // vector; growing the vector later would leave these pointers dangling.
    for (uint32_t& a : r.addresses) r.list.push_back(reinterpret_cast<char*>(&a));
    // Callers find the end of h_addr_list by this null, as the list carries no count.
    r.list.push_back(nullptr);
    r.entry.h_name = r.name.data();
    r.entry.h_aliases = r.noAliases;
    r.entry.h_addrtype = short(AF_INET);
    r.entry.h_length = short(sizeof(uint32_t));
    r.entry.h_addr_list = r.list.data();
    return &r.entry;
}

int plat::wsaErrorFromErrno(int errnoValue) { return plat::udp::errorCode(errnoValue); }
