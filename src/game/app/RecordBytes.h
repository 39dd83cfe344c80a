// The game's fixed-size stored records: a cursor that moves a record's fields to or
// from its bytes, one field at a time and little-endian whatever the host's order (so
// a record never depends on how the compiler lays out a struct; one transfer routine
// serves both directions), and the packed files of the data folder that hold them.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "engine/core/ErrorManager.h"

class RecordBytes {
public:
    RecordBytes(uint8_t* bytes, uint32_t size, bool bWriting)
        : bytes(bytes), size(size), bWriting(bWriting) {}

    uint32_t offset() const { return at; }
    bool writing() const { return bWriting; }

    void doBytes(void* p, uint32_t n) {
        QEL_ASSERT(n <= size - at);
        if (bWriting)
            std::memcpy(bytes + at, p, n);
        else
            std::memcpy(p, bytes + at, n);
        at += n;
    }
    // Zeros up to the next multiple of `alignment` when writing; skipped when reading.
    void padTo(uint32_t alignment) {
        const uint32_t n = (alignment - at % alignment) % alignment;
        QEL_ASSERT(n <= size - at);
        if (bWriting)
            std::memset(bytes + at, 0, n);
        at += n;
    }
    void doU8(uint8_t& v) { doBytes(&v, 1); }
    // One byte, 1 or 0; any byte but 0 reads as true.
    void doBool(bool& b) {
        uint8_t v = b ? 1 : 0;
        doU8(v);
        b = v != 0;
    }
    void doU16(uint16_t& v) { doUnsigned(v, 2); }
    void doU32(uint32_t& v) { doUnsigned(v, 4); }
    void doI32(int32_t& v) {
        auto u = static_cast<uint32_t>(v);
        doUnsigned(u, 4);
        v = static_cast<int32_t>(u);
    }
    void doI64(int64_t& v) {
        auto u = static_cast<uint64_t>(v);
        doUnsigned(u, 8);
        v = static_cast<int64_t>(u);
    }
    void doF32(float& f) {
        uint32_t u = 0;
        std::memcpy(&u, &f, 4);
        doUnsigned(u, 4);
        std::memcpy(&f, &u, 4);
    }
    void doF64(double& d) {
        uint64_t u = 0;
        std::memcpy(&u, &d, 8);
        doUnsigned(u, 8);
        std::memcpy(&d, &u, 8);
    }

    // A whole record through its one transfer routine, which must move exactly
    // `size` bytes: out of the record into the bytes (writing leaves every field as
    // it is), or from the bytes into the record (reading never writes the bytes).
    template <class Record>
    static void write(const Record& record, void (Record::*transfer)(RecordBytes&), uint8_t* out, uint32_t size) {
        RecordBytes r(out, size, true);
        (const_cast<Record&>(record).*transfer)(r);
        QEL_ASSERT(r.offset() == size);
    }
    template <class Record>
    static void read(Record& record, void (Record::*transfer)(RecordBytes&), const uint8_t* in, uint32_t size) {
        RecordBytes r(const_cast<uint8_t*>(in), size, false);
        (record.*transfer)(r);
        QEL_ASSERT(r.offset() == size);
    }

private:
    template <class U> void doUnsigned(U& v, uint32_t n) {
        uint8_t b[8];
        if (bWriting)
            for (uint32_t i = 0; i < n; ++i)
                b[i] = uint8_t(uint64_t(v) >> (8 * i));
        doBytes(b, n);
        if (!bWriting) {
            uint64_t x = 0;
            for (uint32_t i = 0; i < n; ++i)
                x |= uint64_t(b[i]) << (8 * i);
            v = static_cast<U>(x);
        }
    }

    uint8_t* bytes;
    uint32_t size;
    bool bWriting;
    uint32_t at = 0;
};

// The version the records' packed files carry; a file of another is not read.
inline constexpr char RECORD_VERSION[] = "3.60int";

// Reads the data folder's packed file of this name into `bytes` when it is intact and
// holds exactly `size` bytes, and hands them to `take`, which puts the values back in
// range and gives the count it changed (logged when not 0). A damaged file is logged,
// copied beside it as "<name>.damaged" (replacing an earlier copy) and left on disk for
// the next save to replace; a missing one is no error. True when the bytes were taken.
// The log lines name `function` (this routine when null).
bool loadRecordFile(const std::string& fileName, uint8_t* bytes, uint32_t size,
                    const std::function<int(const uint8_t*)>& take, const char* function = nullptr);
// Writes the bytes as the data folder's packed file of this name. False (and a log
// line) when it could not be written; the old file stays.
bool saveRecordFile(const std::string& fileName, const uint8_t* bytes, uint32_t size);
