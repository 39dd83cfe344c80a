// NetAddress: the socket-address layout in network byte order, the host-order
// accessors, the text form, equality, and addresses from names and texts.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/net/NetAddress.h"

namespace {

TEST(NetAddressTest, HoldsTheSocketAddressInNetworkByteOrder) {
    NetAddress a(0xC0A80114, 23006); // 192.168.1.20
    uint8_t raw[16];
    std::memcpy(raw, &a.sa, sizeof raw);
    EXPECT_EQ(a.sa.sin_family, NetAddress::FAMILY_INET);
    EXPECT_EQ(raw[2], 0x59); // port 0x59DE, most significant byte first
    EXPECT_EQ(raw[3], 0xDE);
    EXPECT_EQ(raw[4], 192);
    EXPECT_EQ(raw[5], 168);
    EXPECT_EQ(raw[6], 1);
    EXPECT_EQ(raw[7], 20);
    for (int k = 8; k < 16; ++k) EXPECT_EQ(raw[k], 0);
    EXPECT_EQ(a.getIP(), 0xC0A80114u);
    EXPECT_EQ(a.getPort(), 23006);
    EXPECT_EQ(a.toString(), "192.168.1.20:23006");
}

TEST(NetAddressTest, DefaultIsAnyAddressPortZero) {
    NetAddress a;
    EXPECT_EQ(a.sa.sin_family, NetAddress::FAMILY_INET);
    EXPECT_EQ(a.toString(), "0.0.0.0:0");
}

TEST(NetAddressTest, EqualsComparesAddressAndPort) {
    const NetAddress a(0x7F000001, 1);
    EXPECT_TRUE(a.equals(NetAddress(0x7F000001, 1)));
    EXPECT_FALSE(a.equals(NetAddress(0x7F000001, 2)));
    EXPECT_FALSE(a.equals(NetAddress(0x7F000002, 1)));
    NetAddress copy = a;
    copy.setPort(65535);
    EXPECT_EQ(copy.toString(), "127.0.0.1:65535");
    EXPECT_EQ(a.getPort(), 1);
}

TEST(NetAddressTest, ParseSplitsAtTheFirstColonAndKeepsSixteenBits) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"192.168.1.20:23006", "192.168.1.20:23006"},
        {"10.0.0.1:70000", "10.0.0.1:4464"},   // low 16 bits of the number
        {"10.0.0.1:-1", "10.0.0.1:65535"},
        {"10.0.0.1:80:90", "10.0.0.1:80"},     // the host ends at the first colon
        {"10.0.0.1: 81x", "10.0.0.1:81"},      // read as by "%d"
        {"10.0.0.1:port", "10.0.0.1:0"},
        {"10.0.0.1", "10.0.0.1:0"},            // no colon: port 0
        {"localhost", "127.0.0.1:0"},
        {"localhost:23006", "127.0.0.1:23006"},
        {":23006", "127.0.0.1:0"},             // a host that does not resolve
    };
    for (const auto& c : cases) EXPECT_EQ(NetAddress::parse(c.text).toString(), c.expected) << c.text;
}

TEST(NetAddressTest, FromHostName) {
    EXPECT_EQ(NetAddress("localhost", 23006).toString(), "127.0.0.1:23006");
    EXPECT_EQ(NetAddress("192.168.1.20", 5).toString(), "192.168.1.20:5");
    NetAddress a(0xC0A80114, 23006);
    a.setHost("", 23006); // unresolvable: the local host, port 0
    EXPECT_EQ(a.toString(), "127.0.0.1:0");
    EXPECT_EQ(a.sa.sin_family, NetAddress::FAMILY_INET);
}

TEST(NetAddressTest, IsNumericNeedsAllFiveNumbers) {
    const struct {
        const char* text;
        bool numeric;
    } cases[] = {
        {"192.168.1.20:23006", true}, {" 1. 2.3.4:5", true}, {"-1.2.3.4:+5", true}, {"1.2.3.4:5junk", true},
        {"1.2.3.4", false},           {"1.2.3.4:", false},   {"1.2.3:4", false},     {"localhost:80", false},
        {"1.2.3.x:4", false},         {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(NetAddress::isNumeric(c.text), c.numeric) << c.text;
}

} // namespace
