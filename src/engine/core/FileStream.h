// Sequential file readers the file manager hands out: a binary disk file, or memory
// holding an inflated archive entry. DiskFileStream also writes files safely.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qelplat/files.h"

// The abstract sequential reader; the caller owns the stream and deletes it.
class FileStream {
public:
    virtual ~FileStream();
    // Up to n bytes into buffer; the count delivered, -1 when the stream cannot read.
    virtual int32_t read(void* buffer, uint32_t n) = 0;
};

// A binary disk file, opened for reading (flag READ) or writing (flag WRITE; READ
// wins when both are given).
//
// A writing stream writes a temporary file next to the target, which replaces the
// target only when the stream closes with every write done (fsync, rename): a
// failed or interrupted save leaves the old file as it was. With INPLACE too the
// file is written under its own name, each flush reaching the file at once (the
// log, which must survive a killed process). Written files get mode 0600 and a
// symlink at the target is never followed.
class DiskFileStream : public FileStream {
public:
    enum Flags : uint32_t { READ = 1, WRITE = 2, INPLACE = 4 };

    DiskFileStream(const std::string& name, uint32_t flags);
    ~DiskFileStream() override; // closes, see close()
    DiskFileStream(const DiskFileStream&) = delete;
    DiskFileStream& operator=(const DiskFileStream&) = delete;

    // File length when opened for reading; 0xFFFFFFFF when it could not be opened
    // (also for files of 4 GiB or more, which the 32-bit size cannot describe).
    uint32_t size = 0xFFFFFFFF;
    // Whether the file is open; a writing stream turns it off at the first failed write.
    bool bOk = false;

    int32_t read(void* buffer, uint32_t n) override;
    // Read position from the start of the file; false when not reading or out of range.
    bool seek(uint32_t position);

    // Writes n bytes; a failure clears bOk and makes close() return false.
    void write(const void* data, uint32_t n);
    // When bOk: the text, then CR LF.
    void writeLine(const std::string& text);
    // Hands buffered bytes to the file (INPLACE: visible in it at once); false on failure.
    bool flush();
    // Ends the stream. Writing: true only when every byte is in the target file.
    // Reading: true. Later calls return the first result.
    bool close();

private:
    bool reading = false;
    bool writing = false;
    bool inPlace = false;
    bool closed = false;
    bool closeResult = true;
    bool writeFailed = false;
    int fd = -1;             // reading and in-place writing
    plat::AtomicFile atomic; // writing through a temporary file
    std::vector<uint8_t> buffer;
    size_t bufferPos = 0;  // reading: next byte in buffer
    size_t bufferFill = 0; // reading: bytes in buffer
    std::string path;
};

// A reader over memory: the creator fills `buffer` (of `size` bytes) after
// construction. `buffer` is null (and size 0) when the memory could not be had.
class MemoryFileStream : public FileStream {
public:
    explicit MemoryFileStream(uint32_t size);
    ~MemoryFileStream() override;
    MemoryFileStream(const MemoryFileStream&) = delete;
    MemoryFileStream& operator=(const MemoryFileStream&) = delete;

    int32_t read(void* buffer, uint32_t n) override;

    uint32_t size = 0;
    uint8_t* buffer = nullptr;
    uint32_t position = 0;
};
