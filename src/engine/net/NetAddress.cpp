/*
 * Stores an IPv4 address and port in socket form and converts at the edges: the setters and
 * getters swap between host and network byte order, so other code works with plain numbers.
 * Constructors, setHost and parse all end in setBoth when given a name, which starts from a
 * cleared address and may block on a name lookup. toString and isNumeric handle the dotted text
 * form.
 */
#include "engine/net/NetAddress.h"

#include <cctype>
#include <cstring>

#include "engine/core/ErrorManager.h"
#include "engine/core/Util.h"

namespace {

// Network byte order is big-endian whatever the host is.
uint32_t toNetwork32(uint32_t v) {
    uint32_t out;
    // Writing the bytes one by one gives the same memory layout on any host: 0x7F000001 is stored
    // as 7F 00 00 01.
    const uint8_t bytes[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    std::memcpy(&out, bytes, 4);
    return out;
}

uint32_t fromNetwork32(uint32_t v) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

uint16_t toNetwork16(uint16_t v) {
    uint16_t out;
    const uint8_t bytes[2] = {uint8_t(v >> 8), uint8_t(v)};
    std::memcpy(&out, bytes, 2);
    return out;
}

uint16_t fromNetwork16(uint16_t v) {
    uint8_t b[2];
    std::memcpy(b, &v, 2);
    return uint16_t((b[0] << 8) | b[1]);
}

// One "%d" conversion at p: blanks, a sign, at least one digit. Moves p past it.
bool skipDecimal(const char*& p) {
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    // The sign is optional and is skipped without being judged, so "-5" counts as a number.
    if (*p == '+' || *p == '-') ++p;
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    return true;
}

} // namespace

NetAddress::NetAddress() : NetAddress(0, 0) {}

NetAddress::NetAddress(uint32_t ip, uint16_t port) {
    std::memset(&sa, 0, sizeof(sa));
    sa.sin_family = FAMILY_INET;
    setIP(ip);
    setPort(port);
}

NetAddress::NetAddress(const std::string& host, uint16_t port) : NetAddress() { setBoth(host, port); }

void NetAddress::setHost(const std::string& host, uint16_t port) { setBoth(host, port); }

void NetAddress::setBoth(const std::string& host, uint16_t port) {
    *this = NetAddress();
    // Answered without a lookup, so it works with no resolver and keeps the port.
    if (host == "localhost") {
        setIP(LOCALHOST);
        setPort(port);
        return;
    }
    const hostent* hostEntry = gethostbyname(host.c_str());
    if (!hostEntry || !hostEntry->h_addr_list || !hostEntry->h_addr_list[0]) {
        // The port is left at the 0 set by the reset above, which lets a caller tell this result
        // from a real "localhost" with a port.
        setIP(LOCALHOST);
        return;
    }
    // Checked before the copy, which takes four bytes and would cut short an address of another
    // family.
    QEL_ASSERT(hostEntry -> h_addrtype == AF_INET);
    // The entry holds the address in network byte order already.
    std::memcpy(&sa.sin_addr.s_addr, hostEntry->h_addr_list[0], sizeof sa.sin_addr.s_addr);
    setPort(port);
}

NetAddress NetAddress::parse(const std::string& text) {
    const size_t colon = text.find(':');
    // The whole text is then the host name.
    if (colon == std::string::npos) return NetAddress(text, 0);
    // "%d", keeping the low 16 bits: 70000 is port 4464.
    const uint16_t port = uint16_t(uint32_t(parseInt(text.substr(colon + 1))) & 0xFFFF);
    return NetAddress(text.substr(0, colon), port);
}

bool NetAddress::isNumeric(const std::string& text) {
    const char* p = text.c_str();
    for (char separator : {'.', '.', '.', ':'}) {
        // Each number must be followed at once by its own separator: "1.2.3:80" fails at the
        // third, where a dot is expected.
        if (!skipDecimal(p) || *p != separator) return false;
        ++p;
    }
    return skipDecimal(p);
}

std::string NetAddress::toString() const {
    const uint32_t ip = getIP();
    return format("%d.%d.%d.%d:%d", int(ip >> 24), int((ip >> 16) & 0xFF), int((ip >> 8) & 0xFF),
                  int(ip & 0xFF), int(getPort()));
}

uint32_t NetAddress::getIP() const { return fromNetwork32(sa.sin_addr.s_addr); }
uint16_t NetAddress::getPort() const { return fromNetwork16(sa.sin_port); }
void NetAddress::setIP(uint32_t ip) { sa.sin_addr.s_addr = toNetwork32(ip); }
void NetAddress::setPort(uint16_t port) { sa.sin_port = toNetwork16(port); }

bool NetAddress::equals(const NetAddress& other) const {
    // Both sides are in network order, so they compare without conversion.
    return sa.sin_addr.s_addr == other.sa.sin_addr.s_addr && sa.sin_port == other.sa.sin_port;
}
