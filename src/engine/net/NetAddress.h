// An IPv4 address with a port, copied by value. It is kept as the 16-byte socket
// address the socket layer takes (family, port and address in network byte order,
// eight zero bytes); the accessors work in host byte order.
#pragma once

#include <cstdint>
#include <string>

#include "qelplat/winsock2.h"

class NetAddress {
public:
    static constexpr uint16_t FAMILY_INET = AF_INET;
    static constexpr uint32_t LOCALHOST = 0x7F000001; // 127.0.0.1

    // Any address (0.0.0.0), port 0.
    NetAddress();
    // From an address and a port in host byte order.
    NetAddress(uint32_t ip, uint16_t port);
    // Through setBoth.
    NetAddress(const std::string& host, uint16_t port);

    // Same as the constructor from a host name.
    void setHost(const std::string& host, uint16_t port);
    // "localhost" is 127.0.0.1; other names and dotted numbers are looked up. A name
    // that cannot be resolved gives 127.0.0.1 port 0; a result that is not IPv4 is fatal.
    void setBoth(const std::string& host, uint16_t port);
    // "host:port", split at the first colon; the port is read as a decimal number and
    // keeps its low 16 bits. Without a colon the port is 0.
    static NetAddress parse(const std::string& text);
    // True when the text reads as "%d.%d.%d.%d:%d" with all five numbers.
    static bool isNumeric(const std::string& text);

    // "%d.%d.%d.%d:%d", the address from its most significant byte, then the port.
    std::string toString() const;

    uint32_t getIP() const;
    uint16_t getPort() const;
    void setIP(uint32_t ip);
    void setPort(uint16_t port);

    // Same address and same port.
    bool equals(const NetAddress& other) const;

    // The address as the socket calls take it, and its size.
    const sockaddr* getSockAddr() const { return reinterpret_cast<const sockaddr*>(&sa); }
    sockaddr* getSockAddr() { return reinterpret_cast<sockaddr*>(&sa); }
    static constexpr int sizeofSockAddr = int(sizeof(sockaddr_in));

    sockaddr_in sa;
};
