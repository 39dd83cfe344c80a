// The byte buffer of every serialisation: datagrams and messages, remote calls,
// replication, the join snapshot and saved games. A packet is either writing or
// reading, and each do-operation transfers its variable in the packet's direction,
// so writer and reader share one routine per record. It also carries the header
// fields of a datagram for the transport.
//
// Reads never pass `size`: a read that would, a malformed variable-length integer,
// an over-long string, or a class, object or resource that does not exist marks the
// packet failed. The flag is sticky: every later read yields zero, an empty text or
// null, and the cursor stands at the end, so the caller's loop ends and it drops the
// packet. Peer data never stops the program. Writes past `capacity` and the misuse
// of a packet by our own code are fatal.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/QelBase.h"
#include "engine/net/NetAddress.h"

class Node;
struct RuntimeClass;

class Packet : public QelBase {
public:
    // A string transferred by doUString holds at most BUFFERSIZE - 1 bytes.
    static constexpr int32_t BUFFERSIZE = 1024;
    static constexpr int32_t DEFAULTCAPACITY = 65536;
    // Every packet the system makes carries flag 1; flag 4 sends class ids instead of
    // class indices.
    static constexpr uint32_t FLAG_DEFAULT = 1;
    static constexpr uint32_t FLAG_CLASSIDS = 4;

    // Writing mode. A capacity below 0 means DEFAULTCAPACITY; 0 gives no buffer.
    explicit Packet(uint32_t flags = FLAG_DEFAULT, int32_t capacity = -1);
    ~Packet() override;
    Packet(const Packet&) = delete;
    Packet& operator=(const Packet&) = delete;

    // The object's objectUID; 0 stands for null. True when the object is not null
    // (and, reading, was found).
    virtual bool doPointer2(QelBase*& p);

    // Switches a writing packet to reading what was written (fatal when reading).
    void rewindToRead();
    // Empties the packet for reuse; the mode stays.
    void rewindToWrite();
    // Bytes written so far, or `size` when reading.
    int32_t getLength() const;
    // A reading packet whose cursor reached its end (a failed packet counts as at its end).
    bool isExhausted() const { return !bWriting && cursor >= buffer + size; }
    // Bytes a reading packet still holds after the cursor (0 while writing).
    int32_t getRemaining() const { return bWriting ? 0 : int32_t((buffer + size) - cursor); }
    bool isFailed() const { return bFailed; }
    // Marks the packet failed; callers use it for values that do not make sense to them.
    void fail();

    // Takes bWriting, sourceNode, address, time, sequence and bMoreFragments.
    void copyHeader(const Packet& other);
    // A new packet (owned by the caller) of the n bytes at the cursor; the cursor moves
    // on. Reading past `size` fails this packet and gives a failed empty packet.
    Packet* extract(int32_t n);
    // A new packet (owned by the caller): this packet's bytes, then n bytes of `other`
    // starting at `offset`, with this packet's header; its cursor after them.
    Packet* concatenate(const Packet& other, int32_t offset, int32_t n);
    // Appends the other's bytes (taking its header first when this packet is empty).
    // Fragments come from peers, so bytes that do not fit fail the packet instead.
    void append(const Packet& other);

    void doBytes(void* p, int32_t n);
    void doRawDWORD(uint32_t& u);
    // Sign and magnitude, 6 bits in the first byte, then 7 bits a byte (1 to 5 bytes).
    void doInt(int32_t& i);
    // Unsigned LEB128 (1 to 5 bytes) over the whole 32-bit range.
    void doUInt(uint32_t& u);
    // The same encoding for ids, counts and indices kept as int: 0 to 2147483647.
    // Writing a negative value is fatal; reading a larger one fails the packet.
    void doUInt(int32_t& i);
    // Bit `bit` of `var` as one packed bit; reading leaves the other bits.
    void doBit(uint8_t& var, int bit);
    void doBool(bool& b);
    // Sign, 5-bit exponent, 10-bit mantissa; the variable is not changed by writing.
    void doFloat16(float& f);
    // x, y, z as 16-bit floats.
    template <class V>
    void doVector3(V& v) {
        doFloat16(v.x);
        doFloat16(v.y);
        doFloat16(v.z);
    }
    // x, y as 16-bit floats; z becomes 0 in both modes.
    template <class V>
    void doVector2(V& v) {
        doFloat16(v.x);
        doFloat16(v.y);
        v.z = 0;
    }
    // 4 bytes of single precision; the variable holds that value afterwards.
    void doDoubleAsFloat(double& d);
    // A 16-bit float of the value rounded to single precision.
    void doDouble16(double& d);
    // IPv4 address (4 bytes) and port (2 bytes), little-endian; the family stays.
    void doAddress(NetAddress& a);
    // Length, then the bytes masked. maxLength (-1: none) limits reading only.
    void doUString(std::string& s, int32_t maxLength = -1);
    // The resource's name; the empty text stands for null.
    void doResourcePointer2(QelBase*& r);
    // The class index, or with flag 4 the 32-bit class id.
    void doClassID(RuntimeClass*& c);
    // The same for a class the reader will create: reading also fails the packet
    // unless the class has a factory and is `kind` or derives from it.
    void doClassID(RuntimeClass*& c, const RuntimeClass* kind);
    // `sequence` as an unsigned integer, then `bMoreFragments` as a packed bit.
    void doHeader();

    // Typed forms: an object of another class than T read from a packet fails it.
    template <class T>
    bool doPointer(T*& p) {
        QelBase* base = p;
        bool found = doPointer2(base);
        if (!bWriting) {
            T* typed = base ? dynamic_cast<T*>(base) : nullptr;
            if (base && !typed) {
                fail();
                found = false;
            }
            p = typed;
        }
        return found;
    }
    template <class T>
    void doResourcePointer(T*& r) {
        QelBase* base = r;
        doResourcePointer2(base);
        if (!bWriting) {
            T* typed = base ? dynamic_cast<T*>(base) : nullptr;
            if (base && !typed) fail();
            r = typed;
        }
    }

    uint32_t flags;
    bool bWriting = true;
    Node* sourceNode = nullptr;
    NetAddress address;
    double time = 0;
    int32_t sequence = -1;
    bool bMoreFragments = false;
    uint8_t* bitByte = nullptr;
    uint8_t bitMask = 0;
    int32_t bitIndex = 0;
    int32_t capacity;
    int32_t size;
    uint8_t* buffer = nullptr;
    uint8_t* cursor = nullptr;

    // Set by the first failed read; cleared only by rewindToWrite.
    bool bFailed = false;

private:
    // Room for n bytes at the cursor (fatal when there is none); the cursor moves on.
    uint8_t* takeForWrite(int32_t n);
    // n bytes at the cursor; null and the packet failed when they are not there (a
    // packet without buffer also gives null for 0 bytes: callers test bFailed).
    const uint8_t* takeForRead(int32_t n);
    void clearBits();
};

// The value a 16-bit float field carries: what doFloat16 gives the reader. Senders
// round arguments with it first when every host must compute with the same value.
float quantizeFloat16(float f);
