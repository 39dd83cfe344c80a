// The POSIX datagram calls behind the Windows Sockets layer, kept in a unit of their
// own because the system socket headers and the Windows-shaped ones declare the same
// names. Addresses cross as the 16 raw bytes of an IPv4 socket address (the layouts
// are the same); failures return -1 with the Windows Sockets code in `error`.
// Platform code only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat::udp {

enum class Option { ReceiveBuffer, Broadcast };

int open(int& error);
int close(int fd, int& error);
int setNonBlocking(int fd, bool on, int& error);
int setOption(int fd, Option option, int value, int& error);
int bind(int fd, const void* address16, int& error);
int localAddress(int fd, void* address16, int& error);
// Interrupted calls are retried.
long sendTo(int fd, const void* bytes, size_t length, const void* address16, int& error);
// A datagram longer than `capacity` is taken off the socket and refused (-1 with the
// message-size code); the buffer holds no more than `capacity` bytes either way.
long receiveFrom(int fd, void* bytes, size_t capacity, void* address16, int& error);
// The distinct IPv4 addresses (network byte order) of a name or dotted numbers.
int resolve(const char* name, std::vector<uint32_t>& addresses, int& error);

// The Windows Sockets code of an errno value.
int errorCode(int errnoValue);

} // namespace plat::udp
