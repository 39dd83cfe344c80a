// Packet encodings byte for byte, the packed bits, strings and their limits, the
// header operations, and the safe handling of data that does not hold up.
#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Packet.h"
#include "engine/core/Qel.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/RuntimeClass.h"
#include "engine/net/NetRole.h"
#include "support/TestRoot.h"

namespace {

using Bytes = std::vector<uint8_t>;

// While writing, getLength is the distance from the start of the buffer to the cursor, so this is
// what has been written so far.
Bytes written(const Packet& p) { return Bytes(p.buffer, p.buffer + p.getLength()); }

// A reading packet holding exactly these bytes.
std::unique_ptr<Packet> reading(const Bytes& bytes) {
    // The capacity is exactly the number of bytes given, so any read beyond them is a read past
    // the end.
    auto p = std::make_unique<Packet>(1, int32_t(bytes.size()));
    // A packet of capacity 0 has a null buffer, so there is nothing to copy into.
    if (!bytes.empty()) std::memcpy(p->buffer, bytes.data(), bytes.size());
    // rewindToRead takes the readable size from the cursor, so the cursor is first moved to the
    // end as if the bytes had been written.
    p->cursor = p->buffer + bytes.size();
    p->rewindToRead();
    return p;
}

// A plain stand-alone struct is enough for the vector calls, which use the members x, y and z.
struct Vec3 {
    float x, y, z;
};

// Test names from the case's description.
template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    std::string n = info.param.what;
    // gtest accepts only letters, digits and underscores in test names. The cast is needed because
    // isalnum is undefined for negative char values.
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    // The index keeps names unique, since descriptions such as "empty" occur more than once in a
    // table.
    return n + "_" + std::to_string(info.index);
}

class PacketTest : public ::testing::Test {
protected:
    test::TestRoot root;
};

// --- Variable-length integers -----------------------------------------------------

struct IntCase {
    int32_t value;
    Bytes bytes;
};

class PacketIntTest : public PacketTest, public ::testing::WithParamInterface<IntCase> {};

TEST_P(PacketIntTest, WritesTheTableBytesAndReadsThemBack) {
    Packet p;
    int32_t v = GetParam().value;
    p.doInt(v);
    EXPECT_EQ(written(p), GetParam().bytes);

    p.rewindToRead();
    // The start value differs from every value in the table, so a read that stored nothing would
    // show.
    int32_t back = 12345;
    p.doInt(back);
    EXPECT_EQ(back, GetParam().value);
    EXPECT_FALSE(p.isFailed());
    // Nothing may be left over, otherwise the next value in a longer packet would be read from the
    // wrong place.
    EXPECT_TRUE(p.isExhausted());
}

// The first byte holds 0x80 for more bytes to come, 0x40 for a negative sign and the low 6 bits of
// the magnitude. Later bytes hold 7 bits each, low ones first. For 100 the low bits are 36, giving
// 0xA4 with the 0x80 flag, and the remaining 1 follows as 0x01.
INSTANTIATE_TEST_SUITE_P(
    Table, PacketIntTest,
    ::testing::Values(IntCase{0, {0x00}}, IntCase{5, {0x05}}, IntCase{-5, {0x45}}, IntCase{63, {0x3F}},
                      IntCase{-63, {0x7F}}, IntCase{64, {0x80, 0x01}}, IntCase{-64, {0xC0, 0x01}},
                      IntCase{100, {0xA4, 0x01}}, IntCase{8192, {0x80, 0x80, 0x01}},
                      IntCase{2147483647, {0xBF, 0xFF, 0xFF, 0xFF, 0x0F}},
                      IntCase{-2147483647, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
                      // Outside the documented range, but it round-trips.
                      IntCase{INT32_MIN, {0xC0, 0x80, 0x80, 0x80, 0x10}}));

struct UIntCase {
    uint32_t value;
    Bytes bytes;
};

class PacketUIntTest : public PacketTest, public ::testing::WithParamInterface<UIntCase> {};

// LEB128 puts 7 bits in each byte, low ones first, with 0x80 on every byte but the last. There is
// no sign bit, so 127 still fits in one byte where doInt stops at 63.
TEST_P(PacketUIntTest, WritesLeb128AndReadsItBack) {
    Packet p;
    uint32_t v = GetParam().value;
    p.doUInt(v);
    EXPECT_EQ(written(p), GetParam().bytes);

    p.rewindToRead();
    uint32_t back = 777;
    p.doUInt(back);
    EXPECT_EQ(back, GetParam().value);
    EXPECT_FALSE(p.isFailed());
}

// 300 is 2 * 128 + 44, so it becomes 0x2C with the 0x80 flag, 0xAC, and then 0x02. Four bytes
// carry 28 bits, which leaves at most 4 for the fifth, hence 0x0F for the largest value.
INSTANTIATE_TEST_SUITE_P(Table, PacketUIntTest,
                         ::testing::Values(UIntCase{0, {0x00}}, UIntCase{127, {0x7F}},
                                           UIntCase{128, {0x80, 0x01}}, UIntCase{300, {0xAC, 0x02}},
                                           UIntCase{16384, {0x80, 0x80, 0x01}},
                                           UIntCase{2147483647, {0xFF, 0xFF, 0xFF, 0xFF, 0x07}},
                                           UIntCase{0xFFFFFFFFu, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}}));

// Byte sequences no writer produces: each read fails the packet, yields 0 and leaves
// the cursor at the end.
struct BadNumberCase {
    const char* what;
    int kind; // 0 doInt, 1 doUInt (unsigned), 2 doUInt (int)
    Bytes bytes;
};

class PacketBadNumberTest : public PacketTest, public ::testing::WithParamInterface<BadNumberCase> {};

TEST_P(PacketBadNumberTest, FailsThePacketAndYieldsZero) {
    auto p = reading(GetParam().bytes);
    // doUInt is overloaded for signed and unsigned variables, so the type of v in each branch
    // picks the call under test.
    switch (GetParam().kind) {
    case 0: {
        int32_t v = 99;
        p->doInt(v);
        EXPECT_EQ(v, 0);
        break;
    }
    case 1: {
        uint32_t v = 99;
        p->doUInt(v);
        EXPECT_EQ(v, 0u);
        break;
    }
    default: {
        int32_t v = 99;
        p->doUInt(v);
        EXPECT_EQ(v, 0);
        break;
    }
    }
    EXPECT_TRUE(p->isFailed()) << GetParam().what;
    EXPECT_TRUE(p->isExhausted()) << GetParam().what;
}

// Five bytes are enough for any 32-bit value, so a sixth is refused. The last byte decides the
// range: in doInt 0x10 stands for 2^31, which fits only with the negative sign, and 0x20 for 2^32.
// In doUInt 0x10 is 2^32, while 0x08 is 2^31, which fits unsigned but not int.
INSTANTIATE_TEST_SUITE_P(
    Malformed, PacketBadNumberTest,
    ::testing::Values(BadNumberCase{"empty", 0, {}}, BadNumberCase{"cut short", 0, {0x80, 0x80}},
                      BadNumberCase{"six bytes", 0, {0x80, 0x80, 0x80, 0x80, 0x80, 0x01}},
                      BadNumberCase{"magnitude 2^31 positive", 0, {0x80, 0x80, 0x80, 0x80, 0x10}},
                      BadNumberCase{"magnitude above 32 bits", 0, {0xC0, 0x80, 0x80, 0x80, 0x20}},
                      BadNumberCase{"empty", 1, {}}, BadNumberCase{"cut short", 1, {0xFF}},
                      BadNumberCase{"six bytes", 1, {0x80, 0x80, 0x80, 0x80, 0x80, 0x01}},
                      BadNumberCase{"above 32 bits", 1, {0x80, 0x80, 0x80, 0x80, 0x10}},
                      BadNumberCase{"int id of 2^31", 2, {0x80, 0x80, 0x80, 0x80, 0x08}}),
    caseName<BadNumberCase>);

TEST_F(PacketTest, AFailedPacketStaysFailedAndYieldsDefaults) {
    auto p = reading({0x80}); // a cut-short number, then nothing
    int32_t i = 5;
    p->doInt(i);
    ASSERT_TRUE(p->isFailed());

    // None of the start values is the default for its type, so each call has to overwrite its
    // variable even though the packet failed earlier.
    float f = 1.0f;
    bool b = true;
    std::string s = "x";
    uint32_t u = 9;
    p->doFloat16(f);
    p->doBool(b);
    p->doUString(s);
    p->doRawDWORD(u);
    EXPECT_EQ(f, 0.0f);
    EXPECT_FALSE(b);
    EXPECT_EQ(s, "");
    EXPECT_EQ(u, 0u);
    EXPECT_TRUE(p->isFailed());
}

TEST_F(PacketTest, NegativeIdWrittenAsIntIsFatal) {
    Packet p;
    int32_t id = -1;
    // EXPECT_EXIT runs the statement in a child process, so the fatal assertion does not end the
    // test program. The last argument is a pattern that must be found in the child's error output.
    EXPECT_EXIT(p.doUInt(id), ::testing::ExitedWithCode(255), "i>=0");
}

// --- 16-bit floats ----------------------------------------------------------------

struct FloatCase {
    float value;
    uint16_t pattern;
    // The value after a trip through 16 bits, which differs from the one written wherever rounding
    // or clamping takes place.
    float readBack;
};

class PacketFloat16Test : public PacketTest, public ::testing::WithParamInterface<FloatCase> {};

TEST_P(PacketFloat16Test, WritesThePatternAndReadsItsValue) {
    Packet p;
    float v = GetParam().value;
    p.doFloat16(v);
    const uint16_t pattern = GetParam().pattern;
    // The pattern is stored low byte first, so 0x6240 is written as 40 62.
    EXPECT_EQ(written(p), (Bytes{uint8_t(pattern), uint8_t(pattern >> 8)}));
    // Writing leaves the variable alone.
    if (std::isnan(GetParam().value)) EXPECT_TRUE(std::isnan(v));
    else EXPECT_EQ(std::bit_cast<uint32_t>(v), std::bit_cast<uint32_t>(GetParam().value));

    p.rewindToRead();
    float back = 42.0f;
    p.doFloat16(back);
    // The bits are compared because 0.0f == -0.0f is true and would hide a wrong sign.
    EXPECT_EQ(std::bit_cast<uint32_t>(back), std::bit_cast<uint32_t>(GetParam().readBack))
        << back << " for " << GetParam().value;
}

const float INF = std::numeric_limits<float>::infinity();

// The pattern has 1 sign bit, 5 exponent bits with a bias of 15 and 10 fraction bits. 0x4248 has
// exponent 16 and fraction 584, so it reads as (1 + 584/1024) * 2 = 3.140625. The top exponent is
// an ordinary one and not infinity: 0x7FEF reads as 129984, and larger values are clamped to it.
// Tiny values end at 0x0010 and not at zero.
INSTANTIATE_TEST_SUITE_P(
    Table, PacketFloat16Test,
    ::testing::Values(FloatCase{1.0f, 0x3C00, 1.0f}, FloatCase{0.5f, 0x3800, 0.5f},
                      FloatCase{800.0f, 0x6240, 800.0f}, FloatCase{-1.0f, 0xBC00, -1.0f},
                      FloatCase{3.14159f, 0x4248, 3.140625f}, FloatCase{1e-6f, 0x0010, 3.0994415e-5f},
                      FloatCase{-1e-6f, 0x8010, -3.0994415e-5f},
                      FloatCase{130000.0f, 0x7FEF, 129984.0f}, FloatCase{200000.0f, 0x7FEF, 129984.0f},
                      FloatCase{INF, 0x7FEF, 129984.0f}, FloatCase{-INF, 0xFFEF, -129984.0f},
                      // Zero of either sign is the pattern 0, which reads as +0.0.
                      FloatCase{0.0f, 0x0000, 0.0f}, FloatCase{-0.0f, 0x0000, 0.0f},
                      FloatCase{std::numeric_limits<float>::quiet_NaN(), 0x0000, 0.0f}));

TEST_F(PacketTest, VectorsTravelAsFloat16AndVector2ZeroesZ) {
    Packet p;
    // z starts at 5 to show that doVector2 clears it in the writer's own variable and not just on
    // the reading side.
    Vec3 v2{1.0f, 2.0f, 5.0f};
    p.doVector2(v2);
    EXPECT_EQ(p.getLength(), 4);
    EXPECT_EQ(v2.z, 0.0f);
    Vec3 v3{-1.0f, 0.5f, 800.0f};
    p.doVector3(v3);
    // The two components took 4 bytes and the three here take 6 more.
    EXPECT_EQ(p.getLength(), 10);

    p.rewindToRead();
    // All components start at 9, so the zero in r2.z has to come from the read, which finds no z
    // in the packet.
    Vec3 r2{9, 9, 9}, r3{9, 9, 9};
    p.doVector2(r2);
    p.doVector3(r3);
    EXPECT_EQ(r2.x, 1.0f);
    EXPECT_EQ(r2.y, 2.0f);
    EXPECT_EQ(r2.z, 0.0f);
    EXPECT_EQ(r3.x, -1.0f);
    EXPECT_EQ(r3.y, 0.5f);
    EXPECT_EQ(r3.z, 800.0f);
}

TEST_F(PacketTest, DoublesAreRoundedToSinglePrecisionOnBothSides) {
    Packet p;
    // 0.1 has no exact form in either precision, so the rounding to float shows in the double.
    double d = 0.1;
    p.doDoubleAsFloat(d);
    // The writer's variable is rounded as well, so both sides go on with the same number.
    EXPECT_EQ(d, double(0.1f));
    EXPECT_NEAR(d, 0.100000001490116, 1e-15);
    double h = 3.14159;
    p.doDouble16(h);
    EXPECT_EQ(h, double(3.14159f)); // the writer keeps the single-precision value
    // The first double went out as a 4-byte float and the second as a 2-byte one.
    EXPECT_EQ(p.getLength(), 6);

    p.rewindToRead();
    double r = 0, rh = 0;
    p.doDoubleAsFloat(r);
    p.doDouble16(rh);
    EXPECT_EQ(r, d);
    EXPECT_EQ(rh, 3.140625); // the reader gets the decoded value
}

// --- Packed bits ------------------------------------------------------------------

TEST_F(PacketTest, NineBoolsTakeTwoBytes) {
    const bool values[9] = {true, false, true, true, false, false, true, false, true};
    Packet p;
    for (bool v : values) {
        bool b = v;
        p.doBool(b);
    }
    // Bits fill a byte from the lowest up. The first eight values set bits 0, 2, 3 and 6, which is
    // 1 + 4 + 8 + 64 = 0x4D. The ninth opens a new byte and sets its bit 0.
    EXPECT_EQ(written(p), (Bytes{0x4D, 0x01}));

    p.rewindToRead();
    for (bool v : values) {
        // Starting from the opposite value means a read that changes nothing is noticed.
        bool b = !v;
        p.doBool(b);
        EXPECT_EQ(b, v);
    }
    EXPECT_TRUE(p.isExhausted());
    EXPECT_FALSE(p.isFailed());
}

TEST_F(PacketTest, BitsShareTheByteOpenedBeforeOtherValues) {
    Packet p;
    bool a = true, b = true;
    float f = 1.0f;
    // The first bool opens a bit byte at the cursor. Later bools go into that byte until its eight
    // bits are used, even when other values have been written after it.
    p.doBool(a);
    p.doFloat16(f);
    p.doBool(b);
    // Both bools sit in the first byte, the float follows it.
    EXPECT_EQ(written(p), (Bytes{0x03, 0x00, 0x3C}));

    p.rewindToRead();
    bool ra = false, rb = false;
    float rf = 0;
    // The reads must come in the order of the writes, because the reader finds the shared byte by
    // the same bookkeeping.
    p.doBool(ra);
    p.doFloat16(rf);
    p.doBool(rb);
    EXPECT_TRUE(ra);
    EXPECT_TRUE(rb);
    EXPECT_EQ(rf, 1.0f);
}

TEST_F(PacketTest, DoBitMovesOneBitOfAByte) {
    Packet p;
    uint8_t flags = 0x84; // bits 2 and 7
    // The number selects a bit of the variable, while the place in the packet follows from the
    // order of the calls. Set, clear, set gives bits 0 and 2, which is 0x05.
    p.doBit(flags, 7);
    p.doBit(flags, 0);
    p.doBit(flags, 2);
    EXPECT_EQ(written(p), (Bytes{0x05}));

    p.rewindToRead();
    // Starting from 0x70, setting bit 7 gives 0xF0, clearing bit 4 gives 0xE0 and setting bit 0
    // gives 0xE1. The bit numbers need not be those used for writing.
    uint8_t into = 0x70;
    p.doBit(into, 7); // set
    p.doBit(into, 4); // clear: bit 4 goes, the others stay
    p.doBit(into, 0); // set
    EXPECT_EQ(into, 0xE1);
}

TEST_F(PacketTest, RewindsStartWithNoBitByteOpen) {
    Packet p;
    bool t = true;
    p.doBool(t);
    // If the old bit byte stayed open, the next bool would become its bit 1 and not start a new
    // byte.
    p.rewindToWrite();
    p.doBool(t); // a new bit byte at the start again
    EXPECT_EQ(written(p), (Bytes{0x01}));
}

// --- Strings ----------------------------------------------------------------------

TEST_F(PacketTest, StringOf1023BytesTravels) {
    // 1023 is the longest string that can be written. Its length needs two bytes, since one holds
    // at most 127.
    std::string text(1023, 'q');
    Packet p;
    p.doUString(text);
    EXPECT_EQ(p.getLength(), 2 + 1023);
    p.rewindToRead();
    std::string back;
    p.doUString(back);
    EXPECT_EQ(back, text);
    EXPECT_FALSE(p.isFailed());
}

TEST_F(PacketTest, WritingAStringOf1024BytesIsFatal) {
    std::string text(1024, 'q');
    Packet p;
    // The limit is strict, so a string of exactly BUFFERSIZE bytes already stops the program.
    EXPECT_EXIT(p.doUString(text), ::testing::ExitedWithCode(255), "length<BUFFERSIZE");
}

TEST_F(PacketTest, StringBytesAreMaskedWithOneByte) {
    std::string text = "ab";
    Packet p;
    p.doUString(text);
    const Bytes w = written(p);
    ASSERT_EQ(w.size(), 3u);
    // The length itself is not masked.
    EXPECT_EQ(w[0], 2);
    EXPECT_NE(w[1], 'a');
    // Both letters are combined with the same mask by XOR, so it cancels out: (a ^ m) ^ (b ^ m) is
    // a ^ b. The test thus holds whatever the mask is.
    EXPECT_EQ(w[1] ^ w[2], 'a' ^ 'b');
}

TEST_F(PacketTest, StringWithAZeroByteReadsBackCutThere) {
    // The length is given explicitly because the constructor would otherwise stop at the zero byte
    // and keep only "abc".
    std::string text("abc\0def", 7);
    Packet p;
    p.doUString(text);
    int32_t after = 33;
    // A value after the string shows whether the reader ends up at the right place.
    p.doInt(after);
    p.rewindToRead();
    std::string back;
    p.doUString(back);
    EXPECT_EQ(back, "abc");
    int32_t a = 0;
    p.doInt(a); // the whole stored length was consumed
    EXPECT_EQ(a, 33);
}

TEST_F(PacketTest, MaxLengthLimitsReadingOnly) {
    std::string text(17, 'z');
    Packet p;
    // The limit of 16 is not applied while writing, so all 17 bytes go out behind their length
    // byte.
    p.doUString(text, 16);
    EXPECT_EQ(p.getLength(), 1 + 17);

    p.rewindToRead();
    std::string back = "old";
    p.doUString(back, 16); // refused without stopping the program
    EXPECT_EQ(back, "");
    EXPECT_TRUE(p.isFailed());
}

TEST_F(PacketTest, StoredLengthOfBufferSizeIsRefused) {
    Packet p;
    // doUString would stop the program at this length, so the length and the bytes are written
    // separately to look like such a string.
    uint32_t length = 1024;
    p.doUInt(length);
    std::vector<uint8_t> filler(1024, 0x41);
    p.doBytes(filler.data(), 1024);
    p.rewindToRead();
    std::string back;
    p.doUString(back);
    EXPECT_EQ(back, "");
    EXPECT_TRUE(p.isFailed());
}

// --- Reads past the end -----------------------------------------------------------

struct ShortReadCase {
    const char* what;
    Bytes bytes;
    // A plain function pointer is enough, since the lambdas in the table capture nothing.
    void (*read)(Packet&);
};

class PacketShortReadTest : public PacketTest, public ::testing::WithParamInterface<ShortReadCase> {};

TEST_P(PacketShortReadTest, IsRejectedSafely) {
    auto p = reading(GetParam().bytes);
    GetParam().read(*p);
    EXPECT_TRUE(p->isFailed()) << GetParam().what;
    EXPECT_TRUE(p->isExhausted()) << GetParam().what;
    // After a failed read the cursor stands at the very end and not where the read began, so no
    // later call can pick up the leftover bytes.
    EXPECT_EQ(p->cursor, p->buffer + p->size);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, PacketShortReadTest,
    ::testing::Values(
        ShortReadCase{"dword from 3 bytes", {1, 2, 3},
                      [](Packet& p) {
                          uint32_t u = 7;
                          p.doRawDWORD(u);
                          EXPECT_EQ(u, 0u);
                      }},
        ShortReadCase{"float16 from 1 byte", {0x3C},
                      [](Packet& p) {
                          float f = 7;
                          p.doFloat16(f);
                          EXPECT_EQ(f, 0.0f);
                      }},
        ShortReadCase{"10 bytes from 4", {1, 2, 3, 4},
                      [](Packet& p) {
                          uint8_t out[10];
                          std::memset(out, 0xEE, sizeof out);
                          p.doBytes(out, 10);
                          // All ten bytes are zero, including the four that the packet could have
                          // supplied. A short read delivers nothing in part.
                          for (uint8_t b : out) EXPECT_EQ(b, 0);
                      }},
        ShortReadCase{"bool from nothing", {},
                      [](Packet& p) {
                          bool b = true;
                          p.doBool(b);
                          EXPECT_FALSE(b);
                      }},
        ShortReadCase{"string of 5 from 2", {5, 0x41, 0x42},
                      [](Packet& p) {
                          // The length byte promises 5 but only 2 follow. The old text must not
                          // survive, and the two bytes must not be returned.
                          std::string s = "keep";
                          p.doUString(s);
                          EXPECT_EQ(s, "");
                      }},
        ShortReadCase{"address from 5 bytes", {1, 2, 3, 4, 5},
                      [](Packet& p) {
                          // An address takes 4 bytes for the IP and 2 for the port, so five bytes
                          // are one too few and both parts become zero.
                          NetAddress a(0x01020304, 99);
                          p.doAddress(a);
                          EXPECT_EQ(a.getIP(), 0u);
                          EXPECT_EQ(a.getPort(), 0);
                      }},
        ShortReadCase{"double from 2 bytes", {1, 2},
                      [](Packet& p) {
                          double d = 3;
                          p.doDoubleAsFloat(d);
                          EXPECT_EQ(d, 0.0);
                      }},
        ShortReadCase{"extract past the end", {1, 2, 3}, [](Packet& p) {
                          // extract hands back a packet that the caller owns even when it fails.
                          // That packet is empty and marked as failed, and the source packet fails
                          // with it.
                          std::unique_ptr<Packet> part(p.extract(4));
                          EXPECT_TRUE(part->isFailed());
                          EXPECT_EQ(part->size, 0);
                      }}),
    caseName<ShortReadCase>);

TEST_F(PacketTest, WritingPastCapacityIsFatal) {
    // Four bytes do not fit in a capacity of 3. Writing too much stops the program, while reading
    // too much only fails the packet.
    Packet p(1, 3);
    uint32_t u = 1;
    EXPECT_EXIT(p.doRawDWORD(u), ::testing::ExitedWithCode(255), "cursor\\+n<=buffer\\+capacity");
}

// --- A mixed record both ways -----------------------------------------------------

struct Record {
    int32_t i = 0;
    uint32_t u = 0;
    uint32_t raw = 0;
    bool a = false, b = false, c = false;
    float f = 0;
    std::string s;
    NetAddress addr;
    uint8_t bytes[3] = {};
    double d = 0;

    // The same calls serve both directions, and the packet's mode decides whether a member is
    // written or filled. The order of the calls is the format, so it must not differ between the
    // two sides.
    void transfer(Packet& p) {
        p.doInt(i);
        p.doBool(a);
        p.doUInt(u);
        p.doBool(b);
        p.doRawDWORD(raw);
        p.doFloat16(f);
        // The limit of 64 applies when reading. The third record below has a string of exactly 64
        // bytes, which must still be accepted.
        p.doUString(s, 64);
        // The bools are spread among the other values on purpose. Three records hold nine of them,
        // so the last one no longer fits in the first shared byte and opens a second.
        p.doBool(c);
        p.doAddress(addr);
        p.doBytes(bytes, 3);
        p.doDoubleAsFloat(d);
    }
};

TEST_F(PacketTest, MixedRecordsRoundTrip) {
    Record in[3];
    in[0].i = -70000;
    in[0].u = 300;
    in[0].raw = 0xDEADBEEF;
    in[0].a = in[0].c = true;
    // The floats used here, 0.5, 0 and -800, have exact 16-bit forms, and 0.25 is exact in single
    // precision. The comparisons below can therefore ask for equality.
    in[0].f = 0.5f;
    in[0].s = "player one";
    in[0].addr = NetAddress(0xC0A80102, 23006);
    in[0].bytes[1] = 0xFF;
    in[0].d = 0.25;
    in[1].i = 63;
    in[1].b = true;
    in[1].s = "";
    in[2].i = INT32_MAX;
    in[2].u = UINT32_MAX;
    in[2].f = -800.0f;
    in[2].s = std::string(64, '#');

    Packet p;
    for (Record& r : in) r.transfer(p);
    p.rewindToRead();
    for (const Record& expect : in) {
        // A fresh record each time, so nothing read earlier can make a comparison succeed.
        Record r;
        r.transfer(p);
        EXPECT_EQ(r.i, expect.i);
        EXPECT_EQ(r.u, expect.u);
        EXPECT_EQ(r.raw, expect.raw);
        EXPECT_EQ(r.a, expect.a);
        EXPECT_EQ(r.b, expect.b);
        EXPECT_EQ(r.c, expect.c);
        EXPECT_EQ(r.f, expect.f);
        EXPECT_EQ(r.s, expect.s);
        EXPECT_TRUE(r.addr.equals(expect.addr));
        EXPECT_EQ(0, std::memcmp(r.bytes, expect.bytes, 3));
        EXPECT_EQ(r.d, expect.d);
    }
    EXPECT_TRUE(p.isExhausted());
    EXPECT_FALSE(p.isFailed());
}

// --- Addresses and the datagram header --------------------------------------------

TEST_F(PacketTest, AddressIsSixLittleEndianBytesAndReadingKeepsTheFamily) {
    Packet p;
    NetAddress a(0xC0A80102, 23006); // 192.168.1.2:23006
    p.doAddress(a);
    EXPECT_EQ(written(p), (Bytes{0x02, 0x01, 0xA8, 0xC0, 0xDE, 0x59}));

    p.rewindToRead();
    NetAddress back;
    // The family is not part of the six bytes. An unusual value shows that reading leaves it as it
    // was.
    back.sa.sin_family = 77;
    p.doAddress(back);
    EXPECT_EQ(back.toString(), "192.168.1.2:23006");
    EXPECT_EQ(back.sa.sin_family, 77);
}

TEST_F(PacketTest, HeaderIsSequenceThenFragmentBit) {
    Packet p;
    p.sequence = 300;
    p.bMoreFragments = true;
    p.doHeader();
    // The sequence 300 takes two bytes as an unsigned number, and the fragment bit opens a bit
    // byte of its own behind it.
    EXPECT_EQ(written(p), (Bytes{0xAC, 0x02, 0x01}));

    p.rewindToRead();
    // Both header members are reset, so the values checked below can only come from the packet.
    p.sequence = -1;
    p.bMoreFragments = false;
    p.doHeader();
    EXPECT_EQ(p.sequence, 300);
    EXPECT_TRUE(p.bMoreFragments);
}

TEST_F(PacketTest, ConstructionState) {
    Packet p;
    EXPECT_EQ(p.flags, 1u);
    EXPECT_TRUE(p.bWriting);
    EXPECT_EQ(p.sourceNode, nullptr);
    EXPECT_EQ(p.address.toString(), "0.0.0.0:0");
    EXPECT_EQ(p.address.sa.sin_family, NetAddress::FAMILY_INET);
    EXPECT_EQ(p.time, 0.0);
    EXPECT_EQ(p.sequence, -1);
    EXPECT_FALSE(p.bMoreFragments);
    EXPECT_EQ(p.capacity, 65536);
    // While writing, size is the whole capacity. It shrinks to the written length once the packet
    // is rewound for reading.
    EXPECT_EQ(p.size, 65536);
    EXPECT_EQ(p.cursor, p.buffer);
    EXPECT_EQ(p.getLength(), 0);

    Packet none(1, 0);
    // With no capacity there is no buffer, so code that copies into one must check for length 0
    // first.
    EXPECT_EQ(none.buffer, nullptr);
    EXPECT_EQ(none.capacity, 0);
    Packet small(4, 10);
    EXPECT_EQ(small.capacity, 10);
    EXPECT_EQ(small.flags, 4u);
}

// --- Rewinds, extract, concatenate, append ----------------------------------------

TEST_F(PacketTest, RewindToReadTwiceIsFatal) {
    Packet p;
    p.rewindToRead();
    // rewindToRead is allowed only on a writing packet. A second call would take the size from a
    // cursor that no longer marks the end of the data.
    EXPECT_EXIT(p.rewindToRead(), ::testing::ExitedWithCode(255), "bWriting");
}

TEST_F(PacketTest, RewindToWriteEmptiesAndKeepsTheMode) {
    Packet p(1, 8);
    uint32_t u = 5;
    p.doRawDWORD(u);
    p.rewindToRead();
    EXPECT_EQ(p.size, 4);
    // While reading, getLength gives the size of the data and not the cursor position, which is
    // back at the start here.
    EXPECT_EQ(p.getLength(), 4);
    uint8_t big[8];
    // Eight bytes are asked for and only four are there, so the packet fails.
    p.doBytes(big, 8); // fails
    ASSERT_TRUE(p.isFailed());
    p.rewindToWrite();
    // rewindToWrite clears the failure and makes the full capacity available again, but it does
    // not switch the packet back to writing.
    EXPECT_FALSE(p.bWriting);
    EXPECT_FALSE(p.isFailed());
    EXPECT_EQ(p.size, 8);
    EXPECT_EQ(p.cursor, p.buffer);
}

TEST_F(PacketTest, ExtractTakesBytesAtTheCursorWithTheHeader) {
    auto p = reading({1, 2, 3, 4, 5});
    p->sequence = 9;
    p->time = 2.5;
    p->bMoreFragments = true;
    uint8_t first;
    // One byte is taken first, so the extract starts in the middle of the buffer.
    p->doBytes(&first, 1);

    std::unique_ptr<Packet> part(p->extract(3));
    EXPECT_FALSE(part->bWriting);
    EXPECT_EQ(part->size, 3);
    EXPECT_EQ(part->capacity, 3);
    EXPECT_EQ(part->cursor, part->buffer);
    EXPECT_EQ(Bytes(part->buffer, part->buffer + 3), (Bytes{2, 3, 4}));
    EXPECT_EQ(part->sequence, 9);
    EXPECT_EQ(part->time, 2.5);
    EXPECT_TRUE(part->bMoreFragments);
    // extract moves the source on by the bytes it took: one read before plus three extracted.
    EXPECT_EQ(p->cursor, p->buffer + 4);

    // Asking for zero bytes is valid and gives an empty reading packet that has not failed, unlike
    // asking for more than is left.
    std::unique_ptr<Packet> none(p->extract(0));
    EXPECT_FALSE(none->bWriting);
    EXPECT_EQ(none->buffer, nullptr);
    EXPECT_EQ(none->size, 0);
    EXPECT_TRUE(none->isExhausted());
    EXPECT_FALSE(none->isFailed());
}

TEST_F(PacketTest, ConcatenateJoinsAHeaderAndASlice) {
    Packet head(1, 16);
    head.sequence = 4;
    head.address = NetAddress(0x7F000001, 2);
    uint32_t id = 0x11223344;
    head.doRawDWORD(id);
    Packet message(1, 64);
    uint8_t body[6] = {10, 11, 12, 13, 14, 15};
    message.doBytes(body, 6);

    // The arguments are the offset and the length within message, so the bytes 12, 13 and 14
    // follow the four of head. The new packet is exactly 4 + 3 bytes large, and the caller owns
    // it.
    std::unique_ptr<Packet> datagram(head.concatenate(message, 2, 3));
    EXPECT_EQ(datagram->capacity, 7);
    EXPECT_EQ(datagram->getLength(), 7);
    EXPECT_EQ(written(*datagram), (Bytes{0x44, 0x33, 0x22, 0x11, 12, 13, 14}));
    // The header members come from head, the packet the call is made on, and not from message.
    EXPECT_EQ(datagram->sequence, 4);
    EXPECT_TRUE(datagram->address.equals(head.address));

    // Offset 4 plus length 3 reaches byte 7, but only 6 have been written, so the slice is refused
    // with a fatal assertion.
    EXPECT_EXIT(head.concatenate(message, 4, 3), ::testing::ExitedWithCode(255), "Assertion");
}

TEST_F(PacketTest, AppendToAnEmptyPacketTakesTheOthersHeader) {
    auto fragment = reading({7, 8, 9});
    fragment->sequence = 12;
    fragment->address = NetAddress(0x0A000001, 4000);
    fragment->time = 1.25;
    fragment->bMoreFragments = true;
    int node = 0;
    fragment->sourceNode = reinterpret_cast<Node*>(&node); // only compared
    auto second = reading({10});

    Packet message(1, 16);
    message.append(*fragment);
    // The message is no longer empty, so the second append adds only bytes. Otherwise the default
    // header of second would replace the sequence 12 with -1 and clear the fragment flag.
    message.append(*second);
    EXPECT_TRUE(message.bWriting);
    EXPECT_EQ(message.sequence, 12);
    EXPECT_TRUE(message.address.equals(fragment->address));
    EXPECT_EQ(message.time, 1.25);
    EXPECT_EQ(message.sourceNode, fragment->sourceNode);
    EXPECT_TRUE(message.bMoreFragments);
    EXPECT_EQ(written(message), (Bytes{7, 8, 9, 10}));
}

TEST_F(PacketTest, AppendBeyondCapacityFailsWithoutStopping) {
    auto fragment = reading({1, 2, 3});
    Packet message(1, 4);
    message.append(*fragment);
    // 3 + 3 bytes exceed the capacity of 4. Nothing of the second fragment is copied, so the
    // length stays at 3, and the packet fails where a direct write would stop the program.
    message.append(*fragment);
    EXPECT_TRUE(message.isFailed());
    EXPECT_EQ(message.getLength(), 3);
}

// --- Object pointers, resources and classes ---------------------------------------

class Marker : public QelBase {};

class PacketPointerTest : public PacketTest {
protected:
    void SetUp() override {
        role = std::make_unique<NetRole>(true);
        // Writing needs the id in the object and reading needs the entry in the role's map.
        // Setting just one of them would make only one direction work.
        obj.objectUID = 7;
        role->objectMap[7] = &obj;
    }
    void TearDown() override {
        // The object is taken out while the role still exists. The role then goes before obj,
        // which is a member and lives until the fixture is destroyed.
        role->unregisterObject(&obj);
        role.reset();
    }
    std::unique_ptr<NetRole> role;
    QelBase obj;
};

TEST_F(PacketPointerTest, ObjectIdTravelsAndIsResolvedByTheRole) {
    Packet p;
    QelBase* a = &obj;
    QelBase* none = nullptr;
    EXPECT_TRUE(p.doPointer2(a));
    // A null pointer travels as id 0 and gives false, but it is not an error and the packet stays
    // valid.
    EXPECT_FALSE(p.doPointer2(none));
    EXPECT_EQ(written(p), (Bytes{0x07, 0x00}));

    p.rewindToRead();
    QelBase* ra = nullptr;
    // It starts as a real object, so the null must come from reading id 0.
    QelBase* rn = &obj;
    EXPECT_TRUE(p.doPointer2(ra));
    EXPECT_FALSE(p.doPointer2(rn));
    EXPECT_EQ(ra, &obj);
    EXPECT_EQ(rn, nullptr);
    EXPECT_FALSE(p.isFailed());
}

TEST_F(PacketPointerTest, UnknownIdFailsThePacketWithoutStopping) {
    // Only id 7 is in the map, so 8 leads to no object. The caller's pointer is set to null and
    // does not keep its old value.
    auto p = reading({0x08});
    QelBase* r = &obj;
    EXPECT_FALSE(p->doPointer2(r));
    EXPECT_EQ(r, nullptr);
    EXPECT_TRUE(p->isFailed());
}

TEST_F(PacketPointerTest, NoRoleAtWorkFailsTheRead) {
    // Ids are resolved through this global, so without a role even the registered id 7 leads
    // nowhere.
    THEROLE = nullptr;
    auto p = reading({0x07});
    QelBase* r = nullptr;
    EXPECT_FALSE(p->doPointer2(r));
    EXPECT_TRUE(p->isFailed());
    // A failed EXPECT does not leave the test early, so the role is put back before TearDown in
    // either case.
    THEROLE = role.get();
}

TEST_F(PacketPointerTest, TypedPointerOfAnotherClassFails) {
    // Id 7 is found, but the object is a plain QelBase and not a Marker. The typed read checks
    // this and does not hand out a pointer of the wrong type.
    auto p = reading({0x07});
    Marker* m = nullptr;
    EXPECT_FALSE(p->doPointer(m));
    EXPECT_EQ(m, nullptr);
    EXPECT_TRUE(p->isFailed());
}

TEST_F(PacketPointerTest, WritingAnUnregisteredObjectIsFatal) {
    // This object never gets an id, so there is nothing a reader could find it by.
    QelBase loose;
    QelBase* l = &loose;
    Packet p;
    EXPECT_EXIT(p.doPointer2(l), ::testing::ExitedWithCode(255), "objectUID>=0");
}

class PacketResourceTest : public PacketTest {
protected:
    void SetUp() override {
        root.root->resourceManager = new ResourceManager();
        // The manager links the name and the object for both directions: writing looks up the name
        // of the object, reading the object of the name.
        root.root->resourceManager->addResource("gfx/coin.tga", &coin);
    }
    void TearDown() override {
        // The manager goes first. coin is a member of the fixture and outlives it.
        delete root.root->resourceManager;
        root.root->resourceManager = nullptr;
    }
    QelBase coin;
};

TEST_F(PacketResourceTest, ResourceTravelsByName) {
    Packet p;
    QelBase* r = &coin;
    QelBase* none = nullptr;
    p.doResourcePointer2(r);
    p.doResourcePointer2(none);
    // The name has 12 characters and one length byte before it. The null pointer takes a single
    // byte.
    EXPECT_EQ(p.getLength(), 1 + 12 + 1);

    p.rewindToRead();
    QelBase* rr = nullptr;
    QelBase* rn = &coin;
    p.doResourcePointer2(rr);
    p.doResourcePointer2(rn);
    EXPECT_EQ(rr, &coin);
    EXPECT_EQ(rn, nullptr);
    EXPECT_FALSE(p.isFailed());
}

TEST_F(PacketResourceTest, UnknownNameFailsThePacketWithoutStopping) {
    Packet p;
    std::string name = "gfx/nothing.tga";
    // doResourcePointer2 cannot write a name that is not registered, so the name goes in as an
    // ordinary string, which has the same form.
    p.doUString(name);
    p.rewindToRead();
    QelBase* r = &coin;
    p.doResourcePointer2(r);
    EXPECT_EQ(r, nullptr);
    EXPECT_TRUE(p.isFailed());
}

TEST_F(PacketResourceTest, WritingAnUnregisteredResourceIsFatal) {
    QelBase other;
    QelBase* r = &other;
    Packet p;
    EXPECT_EXIT(p.doResourcePointer2(r), ::testing::ExitedWithCode(255), "Assertion failed");
}

TEST_F(PacketTest, ClassTravelsAsItsIndex) {
    RuntimeClass* cls = QelBase::staticClass();
    // doUInt stops the program for a negative int, so the class must have an index before it can
    // be written.
    ASSERT_GE(cls->index, 0);
    Packet p;
    p.doClassID(cls);
    // The index depends on which classes are registered, so the expected bytes are produced by a
    // second packet and not spelled out.
    Packet expected;
    int32_t index = cls->index;
    expected.doUInt(index);
    EXPECT_EQ(written(p), written(expected));

    p.rewindToRead();
    RuntimeClass* back = nullptr;
    p.doClassID(back);
    EXPECT_EQ(back, cls);
}

TEST_F(PacketTest, WithFlag4AClassTravelsAsItsId) {
    RuntimeClass* cls = QelBase::staticClass();
    Packet p(Packet::FLAG_CLASSIDS | 1);
    p.doClassID(cls);
    const uint32_t id = cls->id;
    // With the flag set the id goes out as four raw bytes, low byte first, and not in the
    // variable-length form used for an index.
    EXPECT_EQ(written(p), (Bytes{uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16), uint8_t(id >> 24)}));
    p.rewindToRead();
    RuntimeClass* back = nullptr;
    p.doClassID(back);
    EXPECT_EQ(back, cls);
}

TEST_F(PacketTest, UnknownClassFailsThePacketWithoutStopping) {
    Packet byIndex;
    // Valid indexes run from 0 to the array size less one, so the size itself is the first that
    // must be refused.
    uint32_t index = uint32_t(RuntimeClassManager::getInstance()->classArray.size());
    byIndex.doUInt(index);
    byIndex.rewindToRead();
    // It starts as a valid class to show that a failed read replaces it with null.
    RuntimeClass* c = QelBase::staticClass();
    byIndex.doClassID(c);
    EXPECT_EQ(c, nullptr);
    EXPECT_TRUE(byIndex.isFailed());

    Packet byId(Packet::FLAG_CLASSIDS | 1);
    uint32_t id = 0x12345678; // no record carries it
    byId.doRawDWORD(id);
    byId.rewindToRead();
    c = QelBase::staticClass();
    byId.doClassID(c);
    EXPECT_EQ(c, nullptr);
    EXPECT_TRUE(byId.isFailed());
}

TEST_F(PacketTest, WritingANullClassIsFatal) {
    RuntimeClass* none = nullptr;
    Packet p;
    // Null objects and resources can be written, but a class must be given. The backslashes keep
    // the star literal in the pattern.
    EXPECT_EXIT(p.doClassID(none), ::testing::ExitedWithCode(255), "\\*_class!=NULL");
}

} // namespace
