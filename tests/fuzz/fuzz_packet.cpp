// Arbitrary bytes as a script of do-operations read from a packet of arbitrary data:
// reading never leaves the packet, a failed packet stays at its end, and whatever was
// read from a sound packet writes and reads back to the same values.
//
// Input: byte 0 picks the flags (bit 0: class ids), byte 1 is the number of script
// bytes k, the next k bytes are the operations (low 5 bits: which, high 3 bits: a
// parameter), the rest is the packet's data.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Packet.h"
#include "engine/core/Qel.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/RuntimeClass.h"
#include "engine/net/NetRole.h"
#include "qelplat/backend.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

struct Vec3 {
    float x, y, z;
};

// The variables of one operation; the same record is read into and written from.
struct Value {
    int32_t i = 0;
    uint32_t u = 0;
    uint8_t bits = 0;
    bool b = false;
    float f = 0;
    double d = 0;
    Vec3 v{0, 0, 0};
    std::string s;
    NetAddress a;
    QelBase* p = nullptr;
    RuntimeClass* c = nullptr;
    std::vector<uint8_t> bytes;
};

enum Op {
    OP_INT, OP_UINT, OP_UINT_ID, OP_BOOL, OP_BIT, OP_FLOAT16, OP_RAWDWORD, OP_BYTES, OP_DOUBLEASFLOAT,
    OP_DOUBLE16, OP_ADDRESS, OP_STRING, OP_POINTER, OP_RESOURCE, OP_CLASS, OP_HEADER, OP_VECTOR3,
    OP_VECTOR2, OP_EXTRACT, OP_COUNT
};

void run(Packet& packet, uint8_t code, Value& v) {
    const int op = (code & 0x1F) % OP_COUNT;
    const int param = code >> 5;
    switch (op) {
    case OP_INT: packet.doInt(v.i); break;
    case OP_UINT: packet.doUInt(v.u); break;
    case OP_UINT_ID: packet.doUInt(v.i); break;
    case OP_BOOL: packet.doBool(v.b); break;
    case OP_BIT:
        if (!packet.bWriting) v.bits = uint8_t(0xA5 ^ param);
        packet.doBit(v.bits, param);
        break;
    case OP_FLOAT16: packet.doFloat16(v.f); break;
    case OP_RAWDWORD: packet.doRawDWORD(v.u); break;
    case OP_BYTES:
        v.bytes.resize(size_t(param) * 3);
        packet.doBytes(v.bytes.data(), int32_t(v.bytes.size()));
        break;
    case OP_DOUBLEASFLOAT: packet.doDoubleAsFloat(v.d); break;
    case OP_DOUBLE16: packet.doDouble16(v.d); break;
    case OP_ADDRESS: packet.doAddress(v.a); break;
    case OP_STRING: packet.doUString(v.s, param == 7 ? -1 : param * 4); break;
    case OP_POINTER: packet.doPointer2(v.p); break;
    case OP_RESOURCE: packet.doResourcePointer2(v.p); break;
    case OP_CLASS: packet.doClassID(v.c); break;
    case OP_HEADER:
        packet.sequence = v.i;
        packet.bMoreFragments = v.b;
        packet.doHeader();
        v.i = packet.sequence;
        v.b = packet.bMoreFragments;
        break;
    case OP_VECTOR3: packet.doVector3(v.v); break;
    case OP_VECTOR2: packet.doVector2(v.v); break;
    case OP_EXTRACT:
        if (packet.bWriting) {
            packet.doBytes(v.bytes.data(), int32_t(v.bytes.size()));
        } else {
            std::unique_ptr<Packet> part(packet.extract(param * 5));
            check(!part->bWriting);
            check(part->isFailed() == packet.isFailed());
            v.bytes.assign(part->buffer, part->buffer + part->size);
        }
        break;
    }
}

void checkReading(const Packet& packet) {
    check(packet.cursor >= packet.buffer && packet.cursor <= packet.buffer + packet.size);
    if (packet.isFailed()) check(packet.isExhausted());
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A float that went through a 16-bit float once and is read back from a second trip.
bool sameAfterQuantising(float first, float second) {
    const float m = std::fabs(first);
    if (first == 0.0f || (m >= 3.1e-5f && m <= 130000.0f)) return sameBits(first, second) || first == second;
    return std::fabs(second) == (m < 3.1e-5f ? 3.0994415e-5f : 129984.0f) &&
           std::signbit(second) == std::signbit(first);
}

bool sameFloat(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool same(uint8_t code, const Value& x, const Value& y) {
    switch ((code & 0x1F) % OP_COUNT) {
    case OP_INT: case OP_UINT_ID: return x.i == y.i;
    case OP_UINT: case OP_RAWDWORD: return x.u == y.u;
    case OP_BOOL: return x.b == y.b;
    case OP_BIT: return x.bits == y.bits;
    case OP_FLOAT16: return sameAfterQuantising(x.f, y.f);
    case OP_BYTES: case OP_EXTRACT: return x.bytes == y.bytes;
    case OP_DOUBLEASFLOAT: return sameFloat(x.d, y.d);
    case OP_DOUBLE16: return sameAfterQuantising(float(x.d), float(y.d));
    case OP_ADDRESS: return x.a.equals(y.a);
    case OP_STRING: return x.s == y.s;
    case OP_POINTER: case OP_RESOURCE: return x.p == y.p;
    case OP_CLASS: return x.c == y.c;
    case OP_HEADER: return x.i == y.i && x.b == y.b;
    case OP_VECTOR3:
        return sameAfterQuantising(x.v.x, y.v.x) && sameAfterQuantising(x.v.y, y.v.y) &&
               sameAfterQuantising(x.v.z, y.v.z);
    case OP_VECTOR2:
        return sameAfterQuantising(x.v.x, y.v.x) && sameAfterQuantising(x.v.y, y.v.y) && y.v.z == 0;
    }
    return true;
}

// A role with three registered objects and a resource manager with two resources.
void setUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    plat::selectBackend(plat::Backend::Null);
    new Qel(Qel::Bare{});
    theQel->resourceManager = new ResourceManager();
    theQel->resourceManager->addResource("gfx/coin.tga", new QelBase());
    theQel->resourceManager->addResource("sfx/pop.wav", new QelBase());
    NetRole* role = new NetRole(true);
    for (int id = 1; id <= 3; ++id) {
        QelBase* o = new QelBase();
        o->objectUID = id;
        role->objectMap[id] = o;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setUpOnce();
    if (size < 2 || size > 60000) return 0;
    const uint32_t flags = 1 | ((data[0] & 1) ? Packet::FLAG_CLASSIDS : 0);
    const size_t k = std::min<size_t>(data[1], size - 2);
    const uint8_t* script = data + 2;
    const uint8_t* bytes = script + k;
    const int32_t n = int32_t(size - 2 - k);

    // A reading packet of exactly the data.
    Packet in(flags, n);
    if (n > 0) std::memcpy(in.buffer, bytes, size_t(n));
    in.cursor = in.buffer + n;
    in.rewindToRead();

    std::vector<Value> first(k);
    for (size_t j = 0; j < k; ++j) {
        run(in, script[j], first[j]);
        checkReading(in);
    }

    // Fragments join until they no longer fit, without stopping.
    Packet joined(flags, 64);
    joined.append(in);
    check(joined.isFailed() == (n > 64));

    if (in.isFailed()) return 0;

    // What was read writes (never longer than it came) and reads back the same.
    Packet out(flags, n);
    std::vector<Value> written = first;
    for (size_t j = 0; j < k; ++j) run(out, script[j], written[j]);
    check(out.getLength() <= n);
    out.rewindToRead();
    for (size_t j = 0; j < k; ++j) {
        Value again;
        run(out, script[j], again);
        checkReading(out);
        check(same(script[j], first[j], again));
    }
    check(!out.isFailed());
    return 0;
}
