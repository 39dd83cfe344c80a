// POSIX UDP sockets for the Windows Sockets layer (see udp_posix.h).
#include "udp_posix.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "qelplat/wsa_errors.h"

namespace plat::udp {

namespace {

// Each wrapper makes one kind of system call and, when it fails, hands errno to fail, which turns
// it into a Windows Sockets code through errorCode and gives the -1 that the wrapper returns.
// Since errno is the only link between the two, nothing that could change it may run between the
// failing call and fail. The wrappers keep no state of their own: the descriptor from open is
// passed to every later socket call and belongs to the caller until close. Name lookup is apart
// from this, with its own error numbers and no socket.
int fail(int& error) {
    error = errorCode(errno);
    return -1;
}

sockaddr_in toSystem(const void* address16) {
    sockaddr_in sa;
    static_assert(sizeof(sa) == 16, "the IPv4 socket address is 16 bytes");
    // Copied rather than cast, because the caller's bytes need not be aligned for a sockaddr_in.
    // All 16 bytes must be readable; family, port and address pass through unchanged.
    std::memcpy(&sa, address16, sizeof sa);
    return sa;
}

} // namespace

int errorCode(int e) {
    switch (e) {
    case EINTR: return WSAEINTR;
    case EACCES:
    case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
    case EAGAIN: return WSAEWOULDBLOCK;
#if EWOULDBLOCK != EAGAIN
    // Where both names have one value, a second case label would not compile, so this one exists
    // only where they differ.
    case EWOULDBLOCK: return WSAEWOULDBLOCK;
#endif
    case EINPROGRESS: return WSAEINPROGRESS;
    case EALREADY: return WSAEALREADY;
    case EBADF:
    case ENOTSOCK: return WSAENOTSOCK;
    case EDESTADDRREQ: return WSAEDESTADDRREQ;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTOTYPE: return WSAEPROTOTYPE;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT: return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EPFNOSUPPORT: return WSAEPFNOSUPPORT;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    // Linux reports an ICMP "port unreachable" for an earlier datagram as a refused
    // connection; Windows reports it as a reset, which the transport ignores.
    case ECONNREFUSED:
    case ECONNRESET: return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ELOOP: return WSAELOOP;
    case ENAMETOOLONG: return WSAENAMETOOLONG;
    case EHOSTDOWN: return WSAEHOSTDOWN;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    // Any errno without a counterpart above ends up here, so the result is an error code for every
    // input.
    default: return WSASYSCALLFAILURE;
    }
}

int open(int& error) {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail(error);
    // Handle 0 means "no socket" to the engine: never hand it out.
    if (fd == 0) {
        // Asks for the lowest free descriptor from 3 up, which also keeps clear of the standard
        // streams. The duplicate refers to the same socket, so the original can be closed.
        const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
        // Closing the original may change errno, so the reason for a failed duplication is kept
        // across it.
        const int saved = errno;
        ::close(fd);
        if (moved < 0) {
            errno = saved;
            return fail(error);
        }
        fd = moved;
    }
    return fd;
}

// Not repeated after EINTR: Linux has released the descriptor by then, and a second close could
// hit a number already given to another file.
int close(int fd, int& error) { return ::close(fd) == 0 ? 0 : fail(error); }

int setNonBlocking(int fd, bool on, int& error) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return fail(error);
    // Starts from the current flags so that the other status flags survive the change.
    const int wanted = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return ::fcntl(fd, F_SETFL, wanted) == 0 ? 0 : fail(error);
}

int setOption(int fd, Option option, int value, int& error) {
    // Any option other than ReceiveBuffer is taken as Broadcast, so a new Option value needs its
    // own case here.
    const int name = option == Option::ReceiveBuffer ? SO_RCVBUF : SO_BROADCAST;
    return ::setsockopt(fd, SOL_SOCKET, name, &value, sizeof value) == 0 ? 0 : fail(error);
}

int bind(int fd, const void* address16, int& error) {
    const sockaddr_in sa = toSystem(address16);
    return ::bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0 ? 0 : fail(error);
}

int localAddress(int fd, void* address16, int& error) {
    sockaddr_in sa{};
    socklen_t length = sizeof sa;
    // After a bind to port 0 this is how the caller learns the port the system chose. The output
    // must have room for 16 bytes.
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &length) != 0) return fail(error);
    std::memcpy(address16, &sa, sizeof sa);
    return 0;
}

long sendTo(int fd, const void* bytes, size_t length, const void* address16, int& error) {
    const sockaddr_in sa = toSystem(address16);
    for (;;) {
        const ssize_t n =
            ::sendto(fd, bytes, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
        // Zero is a success too: an empty datagram is valid.
        if (n >= 0) return long(n);
        if (errno != EINTR) return fail(error);
    }
}

long receiveFrom(int fd, void* bytes, size_t capacity, void* address16, int& error) {
    sockaddr_in sa{};
    for (;;) {
        // recvfrom overwrites the length, so it is set again for each attempt.
        socklen_t length = sizeof sa;
        // MSG_TRUNC makes the result the datagram's whole length, so a cut one shows.
        const ssize_t n = ::recvfrom(fd, bytes, capacity, MSG_TRUNC, reinterpret_cast<sockaddr*>(&sa), &length);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(error);
        }
        // With a capacity of 512, a datagram of 1400 bytes gives 1400 here and is refused; the
        // sender's address is then not written.
        if (size_t(n) > capacity) {
            error = WSAEMSGSIZE;
            return -1;
        }
        if (address16) std::memcpy(address16, &sa, sizeof sa);
        return long(n);
    }
}

int resolve(const char* name, std::vector<uint32_t>& addresses, int& error) {
    addresses.clear();
    if (!name || !*name) {
        error = WSAHOST_NOT_FOUND;
        return -1;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // One socket type keeps the lookup from listing an address once per type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* list = nullptr;
    const int rc = ::getaddrinfo(name, nullptr, &hints, &list);
    if (rc != 0) {
        switch (rc) {
        case EAI_AGAIN: error = WSATRY_AGAIN; break;
        case EAI_NONAME:
#ifdef EAI_NODATA
        case EAI_NODATA:
#endif
        case EAI_FAMILY: error = WSAHOST_NOT_FOUND; break;
        default: error = WSANO_RECOVERY; break;
        }
        return -1;
    }
    for (const addrinfo* a = list; a; a = a->ai_next) {
        if (a->ai_family != AF_INET || a->ai_addrlen < sizeof(sockaddr_in)) continue;
        const uint32_t ip = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
        // Duplicates are dropped while the resolver's order is kept, so the first entry is still
        // its first choice.
        if (std::find(addresses.begin(), addresses.end(), ip) == addresses.end()) addresses.push_back(ip);
    }
    ::freeaddrinfo(list);
    if (addresses.empty()) {
        error = WSAHOST_NOT_FOUND;
        return -1;
    }
    return 0;
}

} // namespace plat::udp
