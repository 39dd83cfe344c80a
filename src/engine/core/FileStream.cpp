/*
 * Moves bytes between callers and a disk file through one 64 KiB buffer, or out of a memory block
 * its creator has filled. When reading, bufferPos and bufferFill bound the bytes not yet
 * delivered; when writing, the vector's own size is the count still pending. bOk gates read, seek
 * and write. close() settles the outcome once: it flushes, then syncs an in-place file, or commits
 * or drops the temporary one.
 */
#include "engine/core/FileStream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
constexpr size_t kBufferSize = 64 * 1024;
constexpr uint32_t kMaxCount = 0x7FFFFFFF; // what a signed 32-bit count can report
} // namespace

FileStream::~FileStream() = default;

DiskFileStream::DiskFileStream(const std::string& name, uint32_t flags) : path(name) {
    if (flags & READ) {
        uint64_t length = 0;
        fd = plat::openForRead(name, &length);
        // 0xFFFFFFFF is what size holds for a file that did not open, so a length of exactly
        // 4294967295 is refused too.
        if (fd >= 0 && length >= 0xFFFFFFFFull) {
            plat::closeFile(fd);
            fd = -1;
        }
        if (fd >= 0) {
            size = static_cast<uint32_t>(length);
            reading = true;
            bOk = true;
            buffer.resize(kBufferSize);
        }
    } else if (flags & WRITE) {
        inPlace = (flags & INPLACE) != 0;
        if (inPlace) {
            fd = plat::openForWriteInPlace(name);
            bOk = fd >= 0;
        } else {
            bOk = plat::beginAtomicWrite(atomic, name);
        }
        if (bOk) {
            writing = true;
            size = 0;
            buffer.reserve(kBufferSize);
        }
    }
    // With neither reading nor writing set, close() touches no descriptor and returns this false.
    if (!bOk) closeResult = false;
}

DiskFileStream::~DiskFileStream() { close(); }

int32_t DiskFileStream::read(void* out, uint32_t n) {
    if (!bOk || !reading) return -1;
    n = std::min(n, kMaxCount);
    auto* dst = static_cast<uint8_t*>(out);
    uint32_t done = 0;
    while (done < n) {
        if (bufferPos < bufferFill) {
            size_t take = std::min<size_t>(n - done, bufferFill - bufferPos);
            std::memcpy(dst + done, buffer.data() + bufferPos, take);
            bufferPos += take;
            done += static_cast<uint32_t>(take);
            continue;
        }
        uint32_t left = n - done;
        // With 100 bytes buffered, a read of 65600 takes those first; the 65500 left are below
        // 65536 and go through the buffer. A read of 70000 on an empty buffer goes direct.
        if (left >= buffer.size()) {
            // Large reads go straight into the caller's memory.
            int64_t got = plat::readFrom(fd, dst + done, left);
            // A failure after some bytes were delivered shows up as a short count; -1 means
            // nothing was delivered.
            if (got < 0) return done > 0 ? static_cast<int32_t>(done) : -1;
            done += static_cast<uint32_t>(got);
            break;
        }
        int64_t got = plat::readFrom(fd, buffer.data(), buffer.size());
        if (got < 0) return done > 0 ? static_cast<int32_t>(done) : -1;
        bufferPos = 0;
        bufferFill = static_cast<size_t>(got);
        if (got == 0) break;
    }
    return static_cast<int32_t>(done);
}

bool DiskFileStream::seek(uint32_t position) {
    if (!bOk || !reading || position > size) return false;
    // The descriptor stands ahead of the caller by whatever is buffered, so those bytes must go.
    // Seeking to size itself is allowed.
    bufferPos = bufferFill = 0;
    return plat::seekTo(fd, position);
}

void DiskFileStream::write(const void* data, uint32_t n) {
    if (!bOk || !writing || n == 0) return;
    const auto* src = static_cast<const uint8_t*>(data);
    // Pending bytes go out first to keep the order. With 65000 pending, 536 more still fit; 1000
    // more flush the 65000 and are then buffered alone.
    if (buffer.size() + n > kBufferSize) {
        if (!flush()) return;
        if (n >= kBufferSize) {
            bool ok = inPlace ? plat::writeAllTo(fd, src, n) : plat::writeAll(atomic, src, n);
            if (!ok) {
                writeFailed = true;
                bOk = false;
            }
            return;
        }
    }
    buffer.insert(buffer.end(), src, src + n);
}

void DiskFileStream::writeLine(const std::string& text) {
    if (!bOk) return;
    write(text.data(), static_cast<uint32_t>(text.size()));
    write("\r\n", 2);
}

bool DiskFileStream::flush() {
    if (!writing) return !writeFailed;
    if (writeFailed) return false;
    if (buffer.empty()) return true;
    bool ok = inPlace ? plat::writeAllTo(fd, buffer.data(), buffer.size())
                      : plat::writeAll(atomic, buffer.data(), buffer.size());
    // The bytes are dropped even after a failure; writeFailed then makes later flushes and close()
    // report it.
    buffer.clear();
    if (!ok) {
        writeFailed = true;
        bOk = false;
    }
    return ok;
}

bool DiskFileStream::close() {
    if (closed) return closeResult;
    closed = true;
    if (writing) {
        bool ok = flush();
        if (inPlace) {
            // The sync stands first in the expression so that it runs even when the flush failed.
            ok = plat::syncFile(fd) && ok;
            plat::closeFile(fd);
        } else if (ok) {
            ok = plat::commitAtomicWrite(atomic);
        } else {
            plat::abortAtomicWrite(atomic);
        }
        closeResult = ok;
    } else if (reading) {
        plat::closeFile(fd);
    }
    fd = -1;
    bOk = false;
    buffer.clear();
    buffer.shrink_to_fit();
    return closeResult;
}

MemoryFileStream::MemoryFileStream(uint32_t bytes) {
    // One byte at least, so an empty stream has a non-null buffer and null can mean that the
    // allocation failed.
    buffer = new (std::nothrow) uint8_t[bytes > 0 ? bytes : 1];
    size = buffer ? bytes : 0;
}

MemoryFileStream::~MemoryFileStream() { delete[] buffer; }

int32_t MemoryFileStream::read(void* out, uint32_t n) {
    if (!buffer || position >= size) return 0;
    uint32_t take = std::min({n, size - position, kMaxCount});
    if (take > 0) std::memcpy(out, buffer + position, take);
    position += take;
    return static_cast<int32_t>(take);
}
