// An IPv4 address with a port, copied by value. It is kept in the 16-byte socket
// address layout the transport hands to the socket layer (family, port and address
// in network byte order, eight zero bytes); the accessors work in host byte order.
#pragma once

#include <cstdint>
#include <string>

// Our own copy of the IPv4 socket address layout, so that the engine needs no
// system socket header.
struct NetSockAddr {
    uint16_t sin_family;
    uint16_t sin_port;  // network byte order
    uint32_t sin_addr;  // network byte order
    uint8_t sin_zero[8];
};
static_assert(sizeof(NetSockAddr) == 16, "the socket address is 16 bytes");

class NetAddress {
public:
    static constexpr uint16_t FAMILY_INET = 2;

    // Any address (0.0.0.0), port 0.
    NetAddress();
    // From an address and a port in host byte order.
    NetAddress(uint32_t ip, uint16_t port);

    // "%d.%d.%d.%d:%d", the address from its most significant byte, then the port.
    std::string toString() const;

    uint32_t getIP() const;
    uint16_t getPort() const;
    void setIP(uint32_t ip);
    void setPort(uint16_t port);

    // Same address and same port.
    bool equals(const NetAddress& other) const;

    NetSockAddr sa;
};
