/*
 * Converts uncompressed 32-bit TGA and 24-bit BMP data in memory to UColor arrays and back. A
 * decoder checks the header, the sides and the data length before it allocates, and reports a
 * refusal through DecodeFailure. Decoded images have their top row first, while TGA rows and the
 * BMP rows written here run from the bottom, so the row order is reversed on the way in and out.
 * The writers pass their bytes to a callback; the encode functions use one that appends to a
 * vector.
 */
#include "engine/media/ImageCodec.h"

#include <bit>
#include <cstring>
#include <new>

#include "engine/core/Util.h"

static_assert(std::endian::native == std::endian::little, "pixels are copied as blue, green, red, alpha bytes");

namespace imagecodec {

namespace {

constexpr uint32_t TGA_HEADER = 18;
constexpr uint32_t BMP_HEADERS = 54;
constexpr uint32_t BMP_ROW_BUFFER = 8192;

// Put together from single bytes, so p needs no alignment; header fields such as the BMP offset at
// byte 10 are not aligned to their size.
uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t u32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
void put16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    put16(p, v);
    put16(p + 2, v >> 16);
}

// The result is always false, so a decoder can record the reason and leave in one statement. The
// line is that of the caller's check.
bool refuse(DecodeFailure& failure, const char* function, int line, std::string message) {
    failure.function = function;
    failure.file = __FILE__;
    failure.line = line;
    failure.message = std::move(message);
    return false;
}

// Sides must be positive and the image within the limits before anything is allocated.
bool sizeAccepted(int64_t width, int64_t height, int64_t maxPixels) {
    return width > 0 && height > 0 && width <= MAX_SIDE && height <= MAX_SIDE && width * height <= maxPixels;
}

bool allocate(DecodedImage& out, int32_t width, int32_t height) {
    // The nothrow form turns a lack of memory into a null pointer, which the decoders report like
    // other refusals. The sides are stored only once the pixels exist.
    out.pixels.reset(new (std::nothrow) UColor[size_t(width) * size_t(height)]);
    if (!out.pixels) return false;
    out.width = width;
    out.height = height;
    return true;
}

void appendToVector(void* context, const void* bytes, uint32_t count) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* p = static_cast<const uint8_t*>(bytes);
    out->insert(out->end(), p, p + count);
}

} // namespace

bool decodeTGA(const uint8_t* data, size_t size, DecodedImage& out, DecodeFailure& failure, int64_t maxPixels) {
    static const char* const FN = "MemoryImageFile::loadTGA";
    if (size < TGA_HEADER) return refuse(failure, FN, __LINE__, "TGA is truncated.");
    if (data[2] != 2) return refuse(failure, FN, __LINE__, "TGA is compressed.");
    if (data[16] != 32) return refuse(failure, FN, __LINE__, "TGA depth is not 32 bits");
    // Bit 0x20 marks rows stored from the top; the copy loop below expects the bottom row first.
    if (data[17] & 0x20) return refuse(failure, FN, __LINE__, "TGA is flipped vertically.");
    // The field is read as signed: the bytes FF FF become -1, which sizeAccepted refuses.
    const int32_t width = int16_t(u16(data + 12));
    const int32_t height = int16_t(u16(data + 14));
    if (!sizeAccepted(width, height, maxPixels))
        return refuse(failure, FN, __LINE__, format("Image size %dx%d is not supported.", width, height));
    // The pixels always start at offset 18: an ID field or colour map is not skipped.
    const size_t rowBytes = size_t(width) * 4;
    if (size - TGA_HEADER < rowBytes * size_t(height)) return refuse(failure, FN, __LINE__, "TGA is truncated.");
    if (!allocate(out, width, height)) return refuse(failure, FN, __LINE__, "Out of memory.");
    const uint8_t* row = data + TGA_HEADER;
    // With height 3, file rows 0, 1 and 2 go to image rows 2, 1 and 0. Rows can be copied whole
    // because the file's blue, green, red, alpha order is also that of UColor in memory.
    for (int32_t i = 0; i < height; ++i, row += rowBytes)
        std::memcpy(&out.pixels[size_t(height - 1 - i) * size_t(width)], row, rowBytes);
    out.hasAlpha = true;
    return true;
}

bool decodeBMP(const uint8_t* data, size_t size, DecodedImage& out, DecodeFailure& failure, int64_t maxPixels) {
    static const char* const FN = "MemoryImageFile::loadBMP";
    if (size < BMP_HEADERS) return refuse(failure, FN, __LINE__, "BMP is truncated.");
    // This offset comes from the file. The length check compares it with size before subtracting,
    // as the unsigned difference would wrap for an offset past the end.
    const uint32_t offset = u32(data + 10);
    const int32_t width = int32_t(u32(data + 18));
    const int32_t rawHeight = int32_t(u32(data + 22));
    if (u16(data + 28) != 24) return refuse(failure, FN, __LINE__, "Only 24-bit BMPs are supported.");
    // A negative height stores the rows from the top.
    const bool topDown = rawHeight < 0;
    // Widened before the sign changes, because the lowest 32-bit value has no positive counterpart
    // in 32 bits.
    const int64_t height = topDown ? -int64_t(rawHeight) : rawHeight;
    if (!sizeAccepted(width, height, maxPixels))
        return refuse(failure, FN, __LINE__, format("Image size %dx%d is not supported.", width, rawHeight));
    const size_t pixelBytes = size_t(width) * 3;
    // Rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and are stored as 16,
    // while 4 pixels take 12 and need no padding.
    const size_t rowBytes = (pixelBytes + 3) & ~size_t(3);
    // The last row's padding may be missing; its pixels may not.
    if (offset > size || size - offset < rowBytes * size_t(height - 1) + pixelBytes)
        return refuse(failure, FN, __LINE__, "BMP is truncated.");
    if (!allocate(out, width, int32_t(height))) return refuse(failure, FN, __LINE__, "Out of memory.");
    const uint8_t* row = data + offset;
    for (int64_t i = 0; i < height; ++i, row += rowBytes) {
        UColor* dst = &out.pixels[size_t(topDown ? i : height - 1 - i) * size_t(width)];
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* p = row + size_t(x) * 3;
            dst[x] = UColor::fromChannels(p[2], p[1], p[0], 255);
        }
    }
    out.hasAlpha = false;
    return true;
}

// The reader takes the sides as signed 16-bit values.
bool canWriteTGA(int32_t width, int32_t height) { return width >= 0 && height >= 0 && width <= 32767 && height <= 32767; }

bool canWriteBMP(int32_t width, int32_t height) {
    if (width < 0 || height < 0) return false;
    // The largest sides give about 1.4e19 bytes, which still fits in 64 unsigned bits, so the
    // comparison with the 32-bit size field sees the true value.
    const uint64_t rowBytes = (uint64_t(width) * 3 + 3) & ~uint64_t(3);
    return rowBytes * uint64_t(height) + BMP_HEADERS <= 0xFFFFFFFFu;
}

bool writeTGA(const UColor* pixels, int32_t width, int32_t height, ByteWriter write, void* context) {
    // Checked before the first write, so a refused image sends nothing to the callback.
    if (!canWriteTGA(width, height)) return false;
    uint8_t header[TGA_HEADER] = {};
    header[2] = 2;
    put16(header + 12, uint32_t(width));
    put16(header + 14, uint32_t(height));
    header[16] = 32;
    header[17] = 8; // 8 alpha bits, first row at the bottom
    write(context, header, TGA_HEADER);
    if (width == 0) return true;
    for (int32_t y = height - 1; y >= 0; --y) write(context, pixels + size_t(y) * size_t(width), uint32_t(width) * 4);
    return true;
}

bool writeBMP(const UColor* pixels, int32_t width, int32_t height, ByteWriter write, void* context) {
    if (!canWriteBMP(width, height)) return false;
    const uint64_t rowBytes = (uint64_t(width) * 3 + 3) & ~uint64_t(3);
    const uint64_t fileSize = rowBytes * uint64_t(height) + BMP_HEADERS;
    // Compression and image size stay zero: the pixels are uncompressed, and for those the format
    // allows a zero image size.
    uint8_t header[BMP_HEADERS] = {};
    header[0] = 'B';
    header[1] = 'M';
    put32(header + 2, uint32_t(fileSize));
    put32(header + 10, BMP_HEADERS);
    put32(header + 14, 40);
    put32(header + 18, uint32_t(width));
    // A positive height declares rows from the bottom up, which is the order the loop below writes
    // them in.
    put32(header + 22, uint32_t(height));
    put16(header + 26, 1);
    put16(header + 28, 24);
    write(context, header, BMP_HEADERS);

    // Rows wider than the buffer (above 2730 pixels) go out in several chunks.
    uint8_t buffer[BMP_ROW_BUFFER];
    for (int32_t y = height - 1; y >= 0; --y) {
        const UColor* src = pixels + size_t(y) * size_t(width);
        uint32_t fill = 0;
        for (int32_t x = 0; x < width; ++x) {
            // After 2730 pixels the buffer holds 8190 bytes; the 2 left cannot take another pixel,
            // so it is sent before the next one is stored.
            if (fill > BMP_ROW_BUFFER - 3) {
                write(context, buffer, fill);
                fill = 0;
            }
            buffer[fill++] = src[x].blue();
            buffer[fill++] = src[x].green();
            buffer[fill++] = src[x].red();
        }
        for (uint64_t pad = uint64_t(width) * 3; pad < rowBytes; ++pad) {
            if (fill == BMP_ROW_BUFFER) {
                write(context, buffer, fill);
                fill = 0;
            }
            buffer[fill++] = 0;
        }
        if (fill) write(context, buffer, fill);
    }
    return true;
}

// Appends to whatever out already holds; sides that cannot be written leave it unchanged.
bool encodeTGA(const UColor* pixels, int32_t width, int32_t height, std::vector<uint8_t>& out) {
    return writeTGA(pixels, width, height, appendToVector, &out);
}

bool encodeBMP(const UColor* pixels, int32_t width, int32_t height, std::vector<uint8_t>& out) {
    return writeBMP(pixels, width, height, appendToVector, &out);
}

} // namespace imagecodec
