/*
 * Owns one image as a single block of pixels: decodes it from a loaded file or allocates it at a
 * given size, shrinks or dithers it, and writes it out. The codecs do the format work and hand
 * their refusals back as data, which is raised here as an engine error at the codec's own
 * position. A file that cannot be written is only logged and reported as false. Operations that
 * change the size build a new block first and then replace the old one.
 */
#include "engine/media/MemoryImageFile.h"

#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "engine/core/ErrorManager.h"
#include "engine/core/FileStream.h"
#include "engine/core/Util.h"

namespace {

void writeToStream(void* context, const void* bytes, uint32_t count) {
    static_cast<DiskFileStream*>(context)->write(bytes, count);
}

using ImageWriter = bool (*)(const UColor*, int32_t, int32_t, imagecodec::ByteWriter, void*);

// Replaces the file only when every byte reached it; otherwise the old one stays.
bool writeImageFile(const std::string& fileName, ImageWriter writer, const UColor* pixels, int32_t width,
                    int32_t height) {
    DiskFileStream stream(fileName, DiskFileStream::WRITE);
    if (!stream.bOk) return false;
    // The result can be ignored: it is false only for an image the format cannot describe, which
    // saveTGA and saveBMP rule out beforehand. Whether the bytes arrived is learned from close().
    writer(pixels, width, height, writeToStream, &stream);
    return stream.close();
}

// Error diffusion to the kept bits of each colour channel; alpha is left alone.
void dither(UColor* pixels, int32_t width, int32_t height, uint8_t mask) {
    const uint8_t remainder = uint8_t(~mask);
    // Per entry blue, green, red: unsigned 8-bit sums of sixteenths of a level.
    std::vector<uint8_t> rows(size_t(width + 2) * 3 * 2, 0);
    // Pixel x has its entry at x + 1; the spare entry at each end takes the shares that leave the
    // row, so the loop needs no edge tests.
    uint8_t* cur = rows.data();
    uint8_t* next = cur + size_t(width + 2) * 3;
    for (int32_t y = 0; y < height; ++y) {
        UColor* line = pixels + size_t(y) * size_t(width);
        for (int32_t x = 0; x < width; ++x) {
            uint32_t c = line[x];
            for (int ch = 0; ch < 3; ++ch) {
                const int shift = 8 * ch;
                uint32_t v = ((c >> shift) & 0xFF) + (cur[size_t(x + 1) * 3 + ch] >> 4);
                // Without the limit 265 & 0xF0 would be 0, turning a nearly white channel black.
                if (v > 255) v = 255;
                // With mask 0xF0 a level of 157 keeps 144 and loses 13, shared out as 91, 39, 65
                // and 13 sixteenths. The pixel to the right then gains 91 >> 4 = 5.
                const uint8_t e = uint8_t(v & remainder);
                c = (c & ~(0xFFu << shift)) | ((v & mask) << shift);
                cur[size_t(x + 2) * 3 + ch] += uint8_t(7 * e);
                next[size_t(x) * 3 + ch] += uint8_t(3 * e);
                next[size_t(x + 1) * 3 + ch] += uint8_t(5 * e);
                next[size_t(x + 2) * 3 + ch] += uint8_t(e);
            }
            line[x] = c;
        }
        // What left the row at either edge goes to the first entry below.
        for (int ch = 0; ch < 3; ++ch) {
            next[3 + ch] += cur[size_t(width + 1) * 3 + ch];
            next[3 + ch] += next[ch];
        }
        // Shares are added to what an entry holds, so the finished row has to be cleared before it
        // serves as the next one.
        std::memset(cur, 0, size_t(width + 2) * 3);
        std::swap(cur, next);
    }
}

} // namespace

MemoryImageFile::MemoryImageFile(const std::string& fileName) : LoadedFile(fileName) {
    std::string lower = fileName;
    toLower(lower);
    // The extension may stand anywhere in the name and the first test that matches wins:
    // "a.tga.bmp" is read as TGA.
    if (lower.find(".tga") != std::string::npos)
        loadTGA();
    else if (lower.find(".bmp") != std::string::npos)
        loadBMP();
    else if (lower.find(".jpg") != std::string::npos)
        loadJPG();
    else
        QEL_ERROR("Unknown image format (%s).", lower.c_str());
    freeData();
}

MemoryImageFile::MemoryImageFile(int w, int h) : LoadedFile("") {
    QEL_ASSERT(w >= 0 && h >= 0);
    pImageData = new (std::nothrow) UColor[size_t(w) * size_t(h)];
    if (!pImageData) QEL_ERROR("Out of memory for an image of %dx%d.", w, h);
    width = w;
    height = h;
    hasAlpha = true;
}

MemoryImageFile::~MemoryImageFile() {
    delete[] pImageData;
    pImageData = nullptr;
}

void MemoryImageFile::decodeWith(Decoder decode) {
    imagecodec::DecodedImage decoded;
    imagecodec::DecodeFailure failure;
    if (!decode(pData, size, decoded, failure, imagecodec::MAX_PIXELS))
        qelErrorAt(failure.function, failure.file, failure.line, failure.message);
    // The old pixels go only after the decode has succeeded; release() then hands over the new
    // array, which the destructor deletes.
    delete[] pImageData;
    pImageData = decoded.pixels.release();
    width = decoded.width;
    height = decoded.height;
    hasAlpha = decoded.hasAlpha;
}

void MemoryImageFile::loadTGA() { decodeWith(imagecodec::decodeTGA); }

void MemoryImageFile::loadBMP() { decodeWith(imagecodec::decodeBMP); }

void MemoryImageFile::loadJPG() { decodeWith(imagecodec::decodeJPG); }

void MemoryImageFile::halveSize() {
    QEL_LOG("Halving texture size (original size: %dx%d)", width, height);
    // An odd last column or row is dropped, so 5x5 gives 2x2, and a side of 1 gives an empty
    // image.
    const int32_t w = width / 2, h = height / 2;
    auto* halved = new (std::nothrow) UColor[size_t(w) * size_t(h)];
    if (!halved) QEL_ERROR("Out of memory for an image of %dx%d.", w, h);
    for (int32_t y = 0; y < h; ++y) {
        const UColor* top = pImageData + size_t(2 * y) * size_t(width);
        const UColor* bottom = top + width;
        for (int32_t x = 0; x < w; ++x) {
            // Each value is divided by 4 before the sum: four 255s give 252.
            const uint32_t a = top[2 * x], b = top[2 * x + 1], c = bottom[2 * x], d = bottom[2 * x + 1];
            // The shift pushes the low two bits of each byte into the byte below it, and the mask
            // clears them. Each byte is then at most 63, so adding four words carries nothing
            // between channels.
            const uint32_t q = 0x3F3F3F3Fu;
            halved[size_t(y) * size_t(w) + size_t(x)] = ((a >> 2) & q) + ((b >> 2) & q) + ((c >> 2) & q) + ((d >> 2) & q);
        }
    }
    delete[] pImageData;
    pImageData = halved;
    width = w;
    height = h;
}

// Keeps 4 bits of each colour, 12 in all; dither15 keeps 5 of each.
void MemoryImageFile::dither12() { dither(pImageData, width, height, 0xF0); }

void MemoryImageFile::dither15() { dither(pImageData, width, height, 0xF8); }

bool MemoryImageFile::saveTGA(const std::string& fileName) {
    // Tested before the stream is opened, so an image too large for the format leaves an existing
    // file alone.
    if (!imagecodec::canWriteTGA(width, height)) {
        QEL_LOG("Could not write '%s': an image of %dx%d is too large for the format.", fileName.c_str(), width, height);
        return false;
    }
    if (writeImageFile(fileName, imagecodec::writeTGA, pImageData, width, height)) return true;
    QEL_LOG("Could not write '%s'.", fileName.c_str());
    return false;
}

bool MemoryImageFile::saveBMP(const std::string& fileName) {
    if (!imagecodec::canWriteBMP(width, height)) {
        QEL_LOG("Could not write '%s': an image of %dx%d is too large for the format.", fileName.c_str(), width, height);
        return false;
    }
    if (writeImageFile(fileName, imagecodec::writeBMP, pImageData, width, height)) return true;
    QEL_LOG("Could not write '%s'.", fileName.c_str());
    return false;
}

bool MemoryImageFile::saveJPG(const std::string& fileName, int quality) {
    std::vector<uint8_t> bytes;
    imagecodec::DecodeFailure failure;
    // The whole file is built in memory before the stream is opened, so a refused image does not
    // touch the file. Unlike in saveTGA and saveBMP, a refusal is raised as an error.
    if (!imagecodec::encodeJPG(pImageData, width, height, quality, bytes, failure))
        qelErrorAt(failure.function, failure.file, failure.line, failure.message);
    DiskFileStream stream(fileName, DiskFileStream::WRITE);
    if (stream.bOk) stream.write(bytes.data(), uint32_t(bytes.size()));
    if (stream.bOk && stream.close()) return true;
    QEL_LOG("Could not write '%s'.", fileName.c_str());
    return false;
}
