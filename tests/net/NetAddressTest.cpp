// NetAddress: the socket-address layout in network byte order, the host-order
// accessors, the text form and equality.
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

} // namespace
