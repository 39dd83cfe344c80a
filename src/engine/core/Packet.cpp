/*
 * Moves values between variables and a byte buffer, in the direction bWriting gives. Bytes are
 * claimed through takeForWrite or takeForRead, which check the bounds and advance the cursor, and
 * the larger operations are built from the smaller ones. The stream holds no type marks, so a
 * reader must make the same calls in the same order as the writer. Single bits share a byte
 * through bitByte and bitMask, state that lasts across calls until a rewind clears it.
 */
#include "engine/core/Packet.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

#include "engine/core/ErrorManager.h"
#include "engine/core/Qel.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/RuntimeClass.h"
#include "engine/net/NetRole.h"

static_assert(std::endian::native == std::endian::little,
              "raw packet values are the machine's little-endian bytes");

namespace {

// Every text byte on the wire and in stored files is combined with this one byte.
constexpr uint8_t STRINGMASK = 0x5C;

// Magnitudes a 16-bit float keeps: the lower bound lies above 2^-15, so only a zero
// is written as the pattern 0.
constexpr float FLOAT16MIN = 3.1e-5f;
// Exponent 31 reaches up to 131008, so a value held to this limit still fits the five exponent
// bits. Infinity is cut to it too.
constexpr float FLOAT16MAX = 130000.0f;

uint16_t encodeFloat16(float x) {
    // NaN has no pattern of its own; it travels as 0.
    if (x == 0.0f || std::isnan(x)) return 0;
    float magnitude = std::fabs(x);
    if (magnitude < FLOAT16MIN) magnitude = FLOAT16MIN;
    else if (magnitude > FLOAT16MAX) magnitude = FLOAT16MAX;
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    const uint32_t m32 = std::bit_cast<uint32_t>(magnitude);
    // Taken from x, since the magnitude has lost its sign.
    const uint32_t sign = bits >> 31;
    // Changes the exponent bias from 127 to 15: 1.0 has 127, which becomes 15, and its pattern is
    // 0x3C00.
    const uint32_t exponent = (((m32 >> 23) & 0xFF) - 112) & 31;
    // The 13 low bits are cut off, not rounded: 0.1 comes back as about 0.099976.
    const uint32_t mantissa = (m32 >> 13) & 0x3FF;
    return uint16_t((sign << 15) | (exponent << 10) | mantissa);
}

// Exponent 31 is an ordinary power of two here (2^16), not infinity or NaN as in the IEEE half
// format.
float decodeFloat16(uint16_t pattern) {
    if (pattern == 0) return 0.0f;
    const uint32_t sign = uint32_t(pattern >> 15) << 31;
    const uint32_t exponent = (uint32_t((pattern >> 10) & 31) + 112) << 23;
    const uint32_t mantissa = uint32_t(pattern & 0x3FF) << 13;
    return std::bit_cast<float>(sign | exponent | mantissa);
}

} // namespace

float quantizeFloat16(float f) { return decodeFloat16(encodeFloat16(f)); }

Packet::Packet(uint32_t flags_, int32_t capacity_) : flags(flags_) {
    capacity = capacity_ < 0 ? DEFAULTCAPACITY : capacity_;
    if (capacity > 0) buffer = new uint8_t[capacity]();
    size = capacity;
    cursor = buffer;
}

Packet::~Packet() { delete[] buffer; }

void Packet::clearBits() {
    // A zero bitMask makes the next doBit start a new byte.
    bitByte = nullptr;
    bitMask = 0;
    bitIndex = 0;
}

void Packet::rewindToRead() {
    QEL_ASSERT(bWriting);
    // The length is the cursor's distance from the start, so it must be taken before the cursor
    // and the mode change.
    size = getLength();
    cursor = buffer;
    clearBits();
    bWriting = false;
}

void Packet::rewindToWrite() {
    cursor = buffer;
    clearBits();
    size = capacity;
    bFailed = false;
}

int32_t Packet::getLength() const { return bWriting ? int32_t(cursor - buffer) : size; }

void Packet::fail() {
    bFailed = true;
    // A reader that loops until the end stops at once.
    if (!bWriting) cursor = buffer + size;
}

uint8_t* Packet::takeForWrite(int32_t n) {
    // Compares n with the room left instead of adding it to the cursor, which a huge n could
    // overflow.
    if (n < 0 || n > capacity - int32_t(cursor - buffer))
        qelAssertFailed("cursor+n<=buffer+capacity", QEL_FUNC, __FILE__, __LINE__);
    uint8_t* at = cursor;
    cursor += n;
    return at;
}

const uint8_t* Packet::takeForRead(int32_t n) {
    if (bFailed) return nullptr;
    // A read is all or nothing: asking for 4 bytes when 3 are left takes none of them and fails
    // the packet.
    if (n < 0 || n > size - int32_t(cursor - buffer)) {
        fail();
        return nullptr;
    }
    const uint8_t* at = cursor;
    cursor += n;
    return at;
}

void Packet::copyHeader(const Packet& other) {
    bWriting = other.bWriting;
    sourceNode = other.sourceNode;
    address = other.address;
    time = other.time;
    sequence = other.sequence;
    bMoreFragments = other.bMoreFragments;
}

Packet* Packet::extract(int32_t n) {
    if (bWriting) {
        uint8_t* from = takeForWrite(n);
        Packet* p = new Packet(flags, n);
        if (n > 0) std::memcpy(p->buffer, from, size_t(n));
        p->copyHeader(*this);
        return p;
    }
    const uint8_t* from = takeForRead(n);
    if (bFailed) {
        Packet* p = new Packet(flags, 0);
        p->copyHeader(*this);
        p->size = 0;
        p->bFailed = true;
        return p;
    }
    // The new packet begins with no open bit byte, so packed bits in it start at a fresh byte
    // whatever this packet's bit state is.
    Packet* p = new Packet(flags, n);
    if (n > 0) std::memcpy(p->buffer, from, size_t(n));
    p->copyHeader(*this);
    p->size = n;
    return p;
}

Packet* Packet::concatenate(const Packet& other, int32_t offset, int32_t n) {
    // Written as a subtraction so that offset + n cannot overflow; the check on length below does
    // the same for the sum.
    QEL_ASSERT(offset >= 0 && n >= 0 && n <= other.getLength() - offset);
    const int32_t length = getLength();
    QEL_ASSERT(n <= INT32_MAX - length);
    Packet* p = new Packet(flags, length + n);
    if (length > 0) std::memcpy(p->buffer, buffer, size_t(length));
    if (n > 0) std::memcpy(p->buffer + length, other.buffer + offset, size_t(n));
    p->cursor = p->buffer + length + n;
    p->copyHeader(*this);
    return p;
}

void Packet::append(const Packet& other) {
    if (getLength() == 0) {
        copyHeader(other);
        // copyHeader also took the other packet's mode, which is usually reading; this one has to
        // go on writing.
        bWriting = true;
        size = capacity;
        cursor = buffer;
        clearBits();
    }
    QEL_ASSERT(bWriting);
    const int32_t n = other.getLength();
    // Tested here because takeForWrite, reached through doBytes, would stop the program.
    if (n > capacity - getLength()) {
        bFailed = true;
        return;
    }
    doBytes(other.buffer, n);
}

void Packet::doBytes(void* p, int32_t n) {
    if (bWriting) {
        uint8_t* to = takeForWrite(n);
        if (n > 0) std::memcpy(to, p, size_t(n));
        return;
    }
    const uint8_t* from = takeForRead(n);
    if (from) {
        if (n > 0) std::memcpy(p, from, size_t(n));
    } else if (n > 0) {
        // The caller's variable is cleared, so no stale value passes for one that was read.
        std::memset(p, 0, size_t(n));
    }
}

void Packet::doRawDWORD(uint32_t& u) {
    if (bWriting) {
        uint8_t* to = takeForWrite(4);
        for (int i = 0; i < 4; ++i) to[i] = uint8_t(u >> (8 * i));
        return;
    }
    const uint8_t* from = takeForRead(4);
    u = from ? uint32_t(from[0]) | uint32_t(from[1]) << 8 | uint32_t(from[2]) << 16 |
                   uint32_t(from[3]) << 24
             : 0;
}

// Example: -100 has magnitude 100; its low 6 bits (0x24) with the sign bit 0x40 and the
// continuation bit 0x80 give E4, and the remaining 1 gives 01.
void Packet::doInt(int32_t& i) {
    if (bWriting) {
        const bool negative = i < 0;
        // Negated as unsigned, because the magnitude of the smallest int, 0x80000000, does not fit
        // an int.
        uint32_t m = negative ? 0u - uint32_t(i) : uint32_t(i);
        uint8_t bytes[5];
        int n = 0;
        bytes[n++] = uint8_t((m & 0x3F) | (negative ? 0x40 : 0) | (m >= 64 ? 0x80 : 0));
        m >>= 6;
        while (m != 0) {
            bytes[n++] = uint8_t((m & 0x7F) | (m >= 128 ? 0x80 : 0));
            m >>= 7;
        }
        std::memcpy(takeForWrite(n), bytes, size_t(n));
        return;
    }
    i = 0;
    const uint8_t* b = takeForRead(1);
    if (!b) return;
    const bool negative = (*b & 0x40) != 0;
    uint32_t m = *b & 0x3F;
    bool more = (*b & 0x80) != 0;
    // Four more bytes at most: 6 + 7 * 3 bits, then the top 5 bits of a 32-bit magnitude.
    for (int shift = 6; more; shift += 7) {
        b = takeForRead(1);
        if (!b) return;
        // At shift 27 five bits are left. The limit also refuses a continuation bit, so the loop
        // ends here at the latest.
        if (shift == 27 && *b > 0x1F) {
            fail();
            return;
        }
        m |= uint32_t(*b & 0x7F) << shift;
        more = (*b & 0x80) != 0;
    }
    // Negative numbers reach one further than positive ones. The result is stored only after this
    // check, so a failure leaves 0 and not a partial number.
    if (m > (negative ? 0x80000000u : 0x7FFFFFFFu)) {
        fail();
        return;
    }
    i = negative ? int32_t(0u - m) : int32_t(m);
}

// Example: 300 is written as AC 02, the low 7 bits (0x2C) with the continuation bit, then 300 >> 7
// = 2. The do loop gives 0 its one byte.
void Packet::doUInt(uint32_t& u) {
    if (bWriting) {
        uint32_t v = u;
        uint8_t bytes[5];
        int n = 0;
        do {
            bytes[n++] = uint8_t((v & 0x7F) | (v >= 128 ? 0x80 : 0));
            v >>= 7;
        } while (v != 0);
        std::memcpy(takeForWrite(n), bytes, size_t(n));
        return;
    }
    u = 0;
    uint32_t value = 0;
    for (int shift = 0;; shift += 7) {
        const uint8_t* b = takeForRead(1);
        if (!b) return;
        // The fifth byte holds the top 4 bits and ends the number.
        if (shift == 28 && *b > 0x0F) {
            fail();
            return;
        }
        value |= uint32_t(*b & 0x7F) << shift;
        if (!(*b & 0x80)) break;
    }
    u = value;
}

void Packet::doUInt(int32_t& i) {
    if (bWriting) QEL_ASSERT(i>=0);
    // When reading, i may hold anything; the value is overwritten by the unsigned form.
    uint32_t u = uint32_t(i);
    doUInt(u);
    if (bWriting) return;
    if (u > 0x7FFFFFFFu) {
        fail();
        u = 0;
    }
    i = int32_t(u);
}

void Packet::doBit(uint8_t& var, int bit) {
    QEL_ASSERT(bit >= 0 && bit < 8);
    // The mask runs 1, 2, 4 up to 0x80; the next shift drops out of the 8 bits and gives 0, which
    // opens a new byte. Other values written in between do not close the byte: in bool, int, bool
    // both bits lie in the byte before the int.
    bitMask = uint8_t(bitMask << 1);
    ++bitIndex;
    if (bitMask == 0) {
        if (bWriting) {
            bitByte = takeForWrite(1);
            *bitByte = 0;
        } else {
            // The bit byte is only ever read through bitByte.
            bitByte = const_cast<uint8_t*>(takeForRead(1));
        }
        bitMask = 1;
        bitIndex = 0;
    }
    // The bit's place in var is independent of its place in the packet, which bitMask gives.
    const uint8_t mask = uint8_t(1u << bit);
    if (bWriting) {
        if (var & mask) *bitByte |= bitMask;
        return;
    }
    const bool set = bitByte && (*bitByte & bitMask);
    var = uint8_t(set ? (var | mask) : (var & ~mask));
}

void Packet::doBool(bool& b) {
    uint8_t v = b ? 1 : 0;
    doBit(v, 0);
    b = (v & 1) != 0;
}

void Packet::doFloat16(float& f) {
    if (bWriting) {
        const uint16_t pattern = encodeFloat16(f);
        uint8_t* to = takeForWrite(2);
        to[0] = uint8_t(pattern);
        to[1] = uint8_t(pattern >> 8);
        return;
    }
    const uint8_t* from = takeForRead(2);
    f = from ? decodeFloat16(uint16_t(from[0] | (from[1] << 8))) : 0.0f;
}

void Packet::doDoubleAsFloat(double& d) {
    float f = float(d);
    doBytes(&f, 4);
    // Done when writing too, so the writer goes on with the value the reader gets.
    d = f;
}

void Packet::doDouble16(double& d) {
    float f = float(d);
    doFloat16(f);
    // Unlike the reader, the writer keeps single precision here, as doFloat16 leaves f alone when
    // writing: 0.1 stays 0.1f, while the reader gets about 0.099976.
    d = f;
}

void Packet::doAddress(NetAddress& a) {
    uint32_t ip = a.getIP();
    doRawDWORD(ip);
    uint8_t port[2] = {uint8_t(a.getPort()), uint8_t(a.getPort() >> 8)};
    doBytes(port, 2);
    if (bWriting) return;
    // The address may have been read before the port ran out; doBytes has zeroed the port, so this
    // makes both zero.
    if (bFailed) ip = 0;
    a.setIP(ip);
    a.setPort(uint16_t(port[0] | (port[1] << 8)));
}

void Packet::doUString(std::string& s, int32_t maxLength) {
    if (bWriting) {
        uint32_t length = uint32_t(s.size());
        QEL_ASSERT(length<BUFFERSIZE);
        doUInt(length);
        uint8_t* to = takeForWrite(int32_t(length));
        for (uint32_t k = 0; k < length; ++k) to[k] = uint8_t(s[k]) ^ STRINGMASK;
        return;
    }
    s.clear();
    uint32_t length = 0;
    doUInt(length);
    if (bFailed) return;
    // Checked before the length is cast to int and used to claim bytes.
    if (length >= uint32_t(BUFFERSIZE) || (maxLength >= 0 && length > uint32_t(maxLength))) {
        fail();
        return;
    }
    // Claims the full length even if the text ends earlier, so the next value is read from the
    // right place. A zero byte is stored as STRINGMASK itself, which is what the loop below looks
    // for.
    const uint8_t* from = takeForRead(int32_t(length));
    if (bFailed) return;
    // The text ends at the first zero byte.
    uint32_t end = 0;
    while (end < length && from[end] != STRINGMASK) ++end;
    s.resize(end);
    for (uint32_t k = 0; k < end; ++k) s[k] = char(from[k] ^ STRINGMASK);
}

bool Packet::doPointer2(QelBase*& p) {
    if (bWriting) {
        int32_t id = 0;
        if (p) {
            const int32_t objectUID = p->objectUID;
            // Ids are sent unsigned, so a negative one has no form in the packet.
            QEL_ASSERT(objectUID>=0);
            id = objectUID;
        }
        doUInt(id);
        return id != 0;
    }
    p = nullptr;
    int32_t id = 0;
    doUInt(id);
    if (bFailed || id == 0) return false;
    NetRole* role = THEROLE;
    QelBase* found = role ? role->findObject(id, false) : nullptr;
    // An id that finds no object, or a missing role, fails the packet, whereas id 0 above is a
    // valid null.
    if (!found) {
        fail();
        return false;
    }
    p = found;
    return true;
}

void Packet::doResourcePointer2(QelBase*& r) {
    if (bWriting) {
        std::string name;
        if (r) {
            QEL_ASSERT(theQel && theQel->resourceManager);
            name = theQel->resourceManager->nameOf(r);
            // An empty name would be read back as null, losing the reference without notice.
            QEL_ASSERT(!name.empty());
        }
        doUString(name, -1);
        return;
    }
    r = nullptr;
    std::string name;
    doUString(name, -1);
    if (bFailed || name.empty()) return;
    // A name from a peer or a stored file may be unknown: never the fatal lookup.
    QelBase* found = (theQel && theQel->resourceManager)
                         ? theQel->resourceManager->find(name, false)
                         : nullptr;
    if (!found) {
        fail();
        return;
    }
    r = found;
}

void Packet::doClassID(RuntimeClass*& c) {
    RuntimeClassManager* manager = RuntimeClassManager::getInstance();
    if (bWriting) {
        if (!c) qelAssertFailed("*_class!=NULL", QEL_FUNC, __FILE__, __LINE__);
        // The packet does not say which form it holds, so writer and reader must be created with
        // the same flag.
        if (flags & FLAG_CLASSIDS) {
            uint32_t id = c->id;
            doRawDWORD(id);
        } else {
            QEL_ASSERT(c->index>=0);
            int32_t index = c->index;
            doUInt(index);
        }
        return;
    }
    c = nullptr;
    RuntimeClass* found = nullptr;
    if (flags & FLAG_CLASSIDS) {
        uint32_t id = 0;
        doRawDWORD(id);
        if (!bFailed) found = manager->findById(id);
    } else {
        int32_t index = 0;
        doUInt(index);
        if (!bFailed) found = manager->findByIndex(index);
    }
    // Also reached after a failed read, where the lookup was skipped.
    if (!found) {
        fail();
        return;
    }
    c = found;
}

void Packet::doClassID(RuntimeClass*& c, const RuntimeClass* kind) {
    doClassID(c);
    if (bWriting || !c) return;
    if (!c->factory || !c->isA(kind)) {
        // Cleared so that the caller cannot create an object of a class that was refused.
        c = nullptr;
        fail();
    }
}

void Packet::doHeader() {
    // Goes through the unsigned form because sequence starts at -1, which the int form refuses to
    // write; it travels as 0xFFFFFFFF in 5 bytes and comes back as -1.
    uint32_t s = uint32_t(sequence);
    doUInt(s);
    sequence = int32_t(s);
    // On a fresh packet this opens a bit byte, and the next seven packed bits written after the
    // header share it.
    doBool(bMoreFragments);
}
