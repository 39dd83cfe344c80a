// Decoded images: the three file formats read and written (orientation, padding,
// alpha), refusal of damaged or unsupported files without reading past them, the
// fatal path of the loaders, halving and dithering values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/Qel.h"
#include "engine/media/ImageCodec.h"
#include "engine/media/MemoryImageFile.h"
#include "support/FileText.h"
#include "support/TestRoot.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Little-endian, low byte first, as the TGA and BMP headers need. The bytes are overwritten in
// place, so the buffer must already reach at + 1.
void put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void put32(Bytes& b, size_t at, uint32_t v) {
    put16(b, at, v);
    put16(b, at + 2, v >> 16);
}
uint32_t get32(const Bytes& b, size_t at) {
    // The top byte is made unsigned before the shift, because a value of 0x80 or more shifted by
    // 24 would run into the sign bit of int.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

// A TGA as a file would hold it: `filePixels` in file order (bottom row first), as 0xAARRGGBB.
Bytes tgaFile(int w, int h, const std::vector<uint32_t>& filePixels, uint8_t type = 2, uint8_t depth = 32,
              uint8_t descriptor = 8, uint8_t idLength = 0) {
    // The header is 18 bytes and starts as zeros, so just the fields a test varies are filled in.
    Bytes b(18, 0);
    // Sets the header byte alone; no ID bytes are added to the file.
    b[0] = idLength;
    b[2] = type;
    put16(b, 12, uint32_t(w));
    put16(b, 14, uint32_t(h));
    b[16] = depth;
    b[17] = descriptor;
    // Low byte first turns 0xAARRGGBB into blue, green, red, alpha. The count is not compared with
    // w * h, which lets a test build files that do not match their header.
    for (uint32_t p : filePixels)
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(p >> (8 * i)));
    return b;
}

// A 24-bit BMP with `fileRows` (each w pixels, 0x00RRGGBB) in file order, rows padded to 4 bytes.
Bytes bmpFile(int w, int h, const std::vector<uint32_t>& filePixels, uint16_t bits = 24) {
    // The 54 bytes are the 14 of the file header and the 40 of the info header; the same numbers
    // go into the pixel offset at 10 and the info header size at 14.
    Bytes b(54, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 10, 54);
    put32(b, 14, 40);
    put32(b, 18, uint32_t(w));
    // A negative height is stored in two's complement and marks rows that run from the top down.
    put32(b, 22, uint32_t(h));
    put16(b, 26, 1);
    // Changes the header field alone; the pixels below are written with three bytes whatever the
    // depth says.
    put16(b, 28, bits);
    // The sign tells the row order, so the number of rows is the magnitude.
    const int rows = h < 0 ? -h : h;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t p = filePixels[size_t(y) * size_t(w) + size_t(x)];
            b.push_back(uint8_t(p));
            b.push_back(uint8_t(p >> 8));
            b.push_back(uint8_t(p >> 16));
        }
        // Earlier rows already end on a multiple of 4, so counting from the end of the header pads
        // just the current one. A row of one pixel has 3 bytes and gets 1 of padding.
        while ((b.size() - 54) % 4)
            b.push_back(0);
    }
    // The file size comes last, once all rows are in.
    put32(b, 2, uint32_t(b.size()));
    return b;
}

// The channels run in different directions, along x, along y and along the diagonal, so swapped
// channels or flipped rows show up. The fourth, x * 16 + y, is cut to 8 bits and starts again from
// x = 16. Both sides must be at least 2, or the divisions by w - 1 and h - 1 fail.
std::vector<UColor> gradient(int w, int h) {
    std::vector<UColor> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px.push_back(UColor::fromChannels(uint8_t(x * 255 / (w - 1)), uint8_t(y * 255 / (h - 1)),
                                              uint8_t((x + y) * 255 / (w + h - 2)), uint8_t(x * 16 + y)));
    return px;
}

// Comes from the encoder that is itself under test. EXPECT is used because the ASSERT macros
// cannot stand in a function that returns a value. The default size gives 128 pixels, which the
// pixel limit test relies on.
Bytes validJpeg(int w = 16, int h = 8) {
    const std::vector<UColor> px = gradient(w, h);
    Bytes out;
    imagecodec::DecodeFailure failure;
    EXPECT_TRUE(imagecodec::encodeJPG(px.data(), w, h, 90, out, failure)) << failure.message;
    return out;
}

// An 8 x 8 JPEG written straight through the library: rows 0 to 3 `top`, rows 4 to
// 7 `bottom` (three components: red, green, blue; one: grey levels).
Bytes libraryJpeg(int components, const std::vector<uint8_t>& top, const std::vector<uint8_t>& bottom) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // The standard error manager ends the process on an error, which will do for input that the
    // tests themselves make.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    // With a null buffer the library allocates its own and may replace it as it grows, so pointer
    // and size can be used only after jpeg_finish_compress().
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &mem, &size);
    cinfo.image_width = 8;
    cinfo.image_height = 8;
    cinfo.input_components = components;
    cinfo.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    // Needs the input colour space set above, and resets the quality, so jpeg_set_quality() must
    // follow it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> line;
    while (cinfo.next_scanline < cinfo.image_height) {
        // next_scanline is moved on by the write call, so it serves both as loop counter and as
        // the row number that picks the colour.
        const std::vector<uint8_t>& sample = cinfo.next_scanline < 4 ? top : bottom;
        line.clear();
        for (int x = 0; x < 8; ++x)
            line.insert(line.end(), sample.begin(), sample.end());
        JSAMPROW row = line.data();
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Copied before the free, because the library leaves its buffer to the caller.
    Bytes out(mem, mem + size);
    std::free(mem);
    return out;
}

Bytes greyJpeg() {
    return libraryJpeg(1, {40}, {200});
}

// The first pixel of rows 0 and 7 of a JPEG, decoded straight through the library.
std::vector<std::vector<int>> libraryDecodeCorners(const Bytes& file) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), file.size());
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    // Room for three components per pixel, so the helper suits colour files and not the grey one.
    std::vector<uint8_t> line(cinfo.output_width * 3);
    std::vector<std::vector<int>> corners;
    while (cinfo.output_scanline < cinfo.output_height) {
        // Taken before the read, which moves output_scanline on to the next row.
        const JDIMENSION y = cinfo.output_scanline;
        JSAMPROW row = line.data();
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (y == 0 || y + 1 == cinfo.output_height)
            corners.push_back({line[0], line[1], line[2]});
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return corners;
}

// JPEG loses detail even at quality 100, so its channels are compared with a margin of 8.
bool near(int a, int b) {
    return std::abs(a - b) <= 8;
}

// The start-of-frame marker's height and width fields.
void setJpegSize(Bytes& b, uint16_t w, uint16_t h) {
    // The search starts after the two bytes of the start marker. From the 0xFF of the frame
    // marker, 2 bytes of marker, 2 of length and 1 of precision lead to the height at 5 and the
    // width at 7, both high byte first. The loop bound keeps the writes up to i + 8 inside the
    // buffer.
    for (size_t i = 2; i + 9 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == 0xC0) {
            b[i + 5] = uint8_t(h >> 8);
            b[i + 6] = uint8_t(h);
            b[i + 7] = uint8_t(w >> 8);
            b[i + 8] = uint8_t(w);
            return;
        }
    // Notes a failure but does not stop the test; the bytes are then returned unchanged.
    ADD_FAILURE() << "no SOF0 marker";
}

// Adds a file manager and a logger to the root, which gets bare pointers: the fixture creates both
// and must delete both.
class MemoryImageFileTest : public ::testing::Test {
protected:
    MemoryImageFileTest() {
        files = new FileManager();
        files->forceDisk = true;
        root.root->fileManager = files;
        root.root->logger = new Logger();
    }
    ~MemoryImageFileTest() override {
        // The destructor body runs before the root member is destroyed, so both pointers are null
        // by the time the root goes.
        root.root->fileManager = nullptr;
        delete files;
        delete root.root->logger;
        root.root->logger = nullptr;
    }

    // Names are relative to the root's directory, and the tests pass the same name to
    // MemoryImageFile to load the file again.
    void writeFile(const std::string& name, const Bytes& bytes) {
        test::spit(root.dir.file(name), std::string(bytes.begin(), bytes.end()));
    }
    Bytes readFile(const std::string& name) {
        const std::string s = test::slurp(root.dir.file(name));
        return Bytes(s.begin(), s.end());
    }
    std::string logText() { return test::slurp(root.dir.file("TQZ.log")); }

    // Copies the pixels row by row from the top into a plain vector, so that whole images can be
    // compared and printed by EXPECT_EQ.
    static std::vector<uint32_t> pixelsOf(const MemoryImageFile& image) {
        return std::vector<uint32_t>(image.pImageData,
                                     image.pImageData + size_t(image.width) * size_t(image.height));
    }

    test::TestRoot root;
    FileManager* files = nullptr;
};

// ---------------------------------------------------------------------------
// Reading: orientation and what each format gives

TEST_F(MemoryImageFileTest, TgaRowsComeFromTheBottomAndKeepAlpha) {
    // File order: bottom row (1, 2), then top row (3, 4).
    writeFile("a.tga", tgaFile(2, 2, {0x11223344, 0x55667788, 0x99AABBCC, 0x00DDEEFF}));
    MemoryImageFile image("a.tga");
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 2);
    EXPECT_TRUE(image.hasAlpha);
    // The rows change places while the order within each row stays. Alpha comes through as stored,
    // including the 0 of the second pixel.
    EXPECT_EQ(pixelsOf(image), (std::vector<uint32_t>{0x99AABBCC, 0x00DDEEFF, 0x11223344, 0x55667788}));
    EXPECT_EQ(image.pixel(1, 0), 0x00DDEEFFu);
    EXPECT_EQ(image.pData, nullptr); // the file bytes are gone once decoded
}

TEST_F(MemoryImageFileTest, TgaPixelsStartAtOffset18WhateverTheIdLength) {
    // The header announces four ID bytes, but the pixels follow the header directly. Skipping by
    // that count would start one pixel late.
    Bytes file = tgaFile(2, 1, {0xA0B0C0D0, 0xE0F00010}, 2, 32, 8, /*idLength=*/4);
    writeFile("id.tga", file);
    MemoryImageFile image("id.tga");
    EXPECT_EQ(pixelsOf(image), (std::vector<uint32_t>{0xA0B0C0D0, 0xE0F00010}));
}

TEST_F(MemoryImageFileTest, BmpRowsBottomUpOrTopDownWithPaddingAndOpaqueAlpha) {
    // Width 1: 3 bytes of pixel and 1 of padding per row.
    const Bytes bottomUp = bmpFile(1, 3, {0x010203, 0x040506, 0x070809});
    EXPECT_EQ(bottomUp.size(), 54u + 3 * 4);
    writeFile("up.bmp", bottomUp);
    MemoryImageFile up("up.bmp");
    EXPECT_FALSE(up.hasAlpha);
    // The file has no alpha, so each pixel gets 0xFF, and hasAlpha is false to tell this from a
    // stored opaque alpha.
    EXPECT_EQ(pixelsOf(up), (std::vector<uint32_t>{0xFF070809, 0xFF040506, 0xFF010203}));

    writeFile("down.bmp", bmpFile(1, -3, {0x010203, 0x040506, 0x070809}));
    MemoryImageFile down("down.bmp");
    // The sign is used up by the row order; the image itself reports 3.
    EXPECT_EQ(down.height, 3);
    EXPECT_EQ(pixelsOf(down), (std::vector<uint32_t>{0xFF010203, 0xFF040506, 0xFF070809}));
}

TEST_F(MemoryImageFileTest, BmpMayLackTheLastRowsPadding) {
    Bytes file = bmpFile(3, 2, {1, 2, 3, 4, 5, 6});
    // The whole file is 54 + 2 * 12 = 78 bytes. The cut leaves 75 = 54 + 12 + 9, exactly the last
    // byte of the last pixel.
    file.resize(file.size() - 3); // rows of 9 + 3 bytes; the last padding cut
    imagecodec::DecodedImage out;
    imagecodec::DecodeFailure failure;
    ASSERT_TRUE(imagecodec::decodeBMP(file.data(), file.size(), out, failure)) << failure.message;
    // The second row of the file is the top row, so its first pixel, 4, comes first.
    EXPECT_EQ(out.pixels[0], 0xFF000004u);
    file.pop_back(); // now a pixel is missing
    EXPECT_FALSE(imagecodec::decodeBMP(file.data(), file.size(), out, failure));
    EXPECT_EQ(failure.message, "BMP is truncated.");
}

TEST_F(MemoryImageFileTest, NameChoosesTheDecoderCaseBlind) {
    const Bytes tga = tgaFile(1, 1, {0x80102030});
    writeFile("Logo.TGA", tga);
    // hasAlpha tells which decoder ran, since among the three formats the TGA is the one that
    // reports alpha.
    EXPECT_TRUE(MemoryImageFile("Logo.TGA").hasAlpha);
    // ".tga" is sought first, anywhere in the name.
    writeFile("shot.tga.bmp", tga);
    // The bytes are those of a TGA, and the alpha of 0x80 survives, which the BMP decoder would
    // have replaced by 0xFF.
    EXPECT_EQ(MemoryImageFile("shot.tga.bmp").pixel(0, 0), 0x80102030u);
    writeFile("photo.JPG", validJpeg());
    EXPECT_FALSE(MemoryImageFile("photo.JPG").hasAlpha);
}

TEST_F(MemoryImageFileTest, JpegRowsFromTheTopInRedGreenBlueOrder) {
    // Read: a file the library wrote with red rows on top and blue rows below.
    writeFile("rb.jpg", libraryJpeg(3, {255, 0, 0}, {0, 0, 255}));
    MemoryImageFile image("rb.jpg");
    EXPECT_FALSE(image.hasAlpha);
    // Red above and blue below catch two mistakes at once: swapped channels and rows read from the
    // wrong end.
    const UColor top = image.pixel(3, 0), bottom = image.pixel(3, 7);
    EXPECT_TRUE(near(top.red(), 255) && near(top.green(), 0) && near(top.blue(), 0)) << std::hex << top.argb;
    EXPECT_TRUE(near(bottom.red(), 0) && near(bottom.green(), 0) && near(bottom.blue(), 255))
        << std::hex << bottom.argb;
    EXPECT_EQ(top.alpha(), 255);

    // Written: the same picture, read back by the library itself.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.pixel(x, y) = y < 4 ? 0x00FF0000u : 0x000000FFu;
    // The pixels just set have alpha 0. The JPEG has no place for it, so the colours must come out
    // unaffected.
    ASSERT_TRUE(image.saveJPG("again.jpg", 100));
    // Read by the library and not by MemoryImageFile, because a reader and a writer that share the
    // same mistake would cancel each other out in a round trip.
    const std::vector<std::vector<int>> corners = libraryDecodeCorners(readFile("again.jpg"));
    // An assertion, since the lines below index both entries.
    ASSERT_EQ(corners.size(), 2u);
    EXPECT_TRUE(near(corners[0][0], 255) && near(corners[0][1], 0) && near(corners[0][2], 0));
    EXPECT_TRUE(near(corners[1][0], 0) && near(corners[1][1], 0) && near(corners[1][2], 255));
}

// ---------------------------------------------------------------------------
// Writing: exact bytes, then round trips

TEST_F(MemoryImageFileTest, TgaWriterHeaderAndBottomRowFirst) {
    MemoryImageFile image(2, 2);
    image.pixel(0, 0) = 0x01020304;
    image.pixel(1, 0) = 0x05060708;
    image.pixel(0, 1) = 0x090A0B0C;
    image.pixel(1, 1) = 0x0D0E0F10;
    ASSERT_TRUE(image.saveTGA("out.tga"));
    const Bytes b = readFile("out.tga");
    // Type 2 stands at 2, width and height at 12 and 14, depth 32 at 16 and descriptor 8 at 17.
    // The other bytes must be zero.
    const Bytes header = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 8};
    ASSERT_EQ(b.size(), 18u + 16);
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 18), header);
    // The pixels start at 18 with (0, 1). Offset 30 is the fourth pixel, 18 + 3 * 4, and so (1,
    // 0), the end of the top row.
    EXPECT_EQ(get32(b, 18), 0x090A0B0Cu); // bottom row first
    EXPECT_EQ(get32(b, 30), 0x05060708u);
}

TEST_F(MemoryImageFileTest, BmpWriterHeaderAndPadding) {
    struct Case {
        int width, height;
        uint32_t rowBytes;
    };
    // rowBytes is width * 3 rounded up to a multiple of 4: 5 pixels take 15 bytes and are stored
    // in 16, while 4 pixels fill 12 and need no padding. The last width gives a long row of 9000
    // bytes.
    for (const Case c : {Case{1, 2, 4}, Case{4, 3, 12}, Case{5, 1, 16}, Case{3000, 1, 9000}}) {
        SCOPED_TRACE(c.width);
        MemoryImageFile image(c.width, c.height);
        for (int i = 0; i < c.width * c.height; ++i)
            image.pImageData[i] = 0xFF000000u | uint32_t(i * 7919);
        ASSERT_TRUE(image.saveBMP("out.bmp"));
        const Bytes b = readFile("out.bmp");
        ASSERT_EQ(b.size(), c.rowBytes * uint32_t(c.height) + 54);
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        EXPECT_EQ(get32(b, 2), b.size());
        EXPECT_EQ(get32(b, 10), 54u);
        EXPECT_EQ(get32(b, 14), 40u);
        EXPECT_EQ(get32(b, 18), uint32_t(c.width));
        EXPECT_EQ(get32(b, 22), uint32_t(c.height));
        EXPECT_EQ(b[26] | b[27] << 8, 1);
        EXPECT_EQ(b[28] | b[29] << 8, 24);
        // The remaining fields of the info header are expected to be zero.
        EXPECT_EQ(Bytes(b.begin() + 30, b.begin() + 54), Bytes(24, 0));
        // Bottom row first, blue green red, zero padding.
        const UColor first = image.pixel(0, c.height - 1);
        EXPECT_EQ(b[54], first.blue());
        EXPECT_EQ(b[56], first.red());
        // Looks at the padding of the first stored row; the reading back below covers the pixels
        // of all rows.
        for (uint32_t i = uint32_t(c.width) * 3; i < c.rowBytes; ++i)
            EXPECT_EQ(b[54 + i], 0);

        // Read through the decoder, which places the rows from the top again, so the indices match
        // the source image directly.
        MemoryImageFile back("out.bmp");
        for (int i = 0; i < c.width * c.height; ++i)
            ASSERT_EQ(back.pImageData[i], image.pImageData[i] | 0xFF000000u);
    }
}

TEST_F(MemoryImageFileTest, RoundTripsThroughEachFormat) {
    struct Case {
        const char* name;
        bool keepsAlpha;
        // Largest difference allowed in a colour channel; 0 for the two formats that store colours
        // exactly.
        int tolerance;
    };
    // Not square, so swapped sides would show, and wide enough for the gradient's alpha to pass
    // 255 and start again.
    const int w = 24, h = 16;
    const std::vector<UColor> px = gradient(w, h);
    for (const Case c : {Case{"rt.tga", true, 0}, Case{"rt.bmp", false, 0}, Case{"rt.jpg", false, 12}}) {
        SCOPED_TRACE(c.name);
        MemoryImageFile image(w, h);
        std::copy(px.begin(), px.end(), image.pImageData);
        const std::string name = c.name;
        // The ending picks the writer here, and the constructor picks the reader by the same name
        // below.
        bool saved = name.ends_with(".tga")   ? image.saveTGA(name)
                     : name.ends_with(".bmp") ? image.saveBMP(name)
                                              : image.saveJPG(name, 95);
        ASSERT_TRUE(saved);
        MemoryImageFile back(name);
        ASSERT_EQ(back.width, w);
        ASSERT_EQ(back.height, h);
        EXPECT_EQ(back.hasAlpha, c.keepsAlpha);
        // Keeps the largest error over all pixels, so a failure reports one number instead of a
        // line for each pixel.
        int worst = 0;
        for (size_t i = 0; i < px.size(); ++i) {
            const UColor a = px[i], b = back.pImageData[i];
            worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                              std::abs(a.blue() - b.blue())});
            ASSERT_EQ(b.alpha(), c.keepsAlpha ? a.alpha() : 255) << i;
        }
        EXPECT_LE(worst, c.tolerance);
    }
}

// The same pixels at quality 10 must give a smaller file than at 100, which fails if the argument
// is ignored. The first and last two bytes are the JPEG start and end markers, so the output is
// complete at both ends.
TEST_F(MemoryImageFileTest, JpegWriterUsesTheGivenQuality) {
    const int w = 64, h = 64;
    const std::vector<UColor> px = gradient(w, h);
    Bytes low, high;
    imagecodec::DecodeFailure failure;
    ASSERT_TRUE(imagecodec::encodeJPG(px.data(), w, h, 10, low, failure));
    ASSERT_TRUE(imagecodec::encodeJPG(px.data(), w, h, 100, high, failure));
    EXPECT_LT(low.size(), high.size());
    EXPECT_EQ(low[0], 0xFF);
    EXPECT_EQ(low[1], 0xD8);
    EXPECT_EQ(low[low.size() - 2], 0xFF);
    EXPECT_EQ(low[low.size() - 1], 0xD9);
}

TEST_F(MemoryImageFileTest, FailedSaveReportsAndLeavesNoFile) {
    MemoryImageFile image(2, 2);
    for (int i = 0; i < 4; ++i)
        image.pImageData[i] = 0xFF808080u;
    EXPECT_FALSE(image.saveTGA("missing/dir/a.tga"));
    EXPECT_FALSE(image.saveBMP("missing/dir/a.bmp"));
    EXPECT_FALSE(image.saveJPG("missing/dir/a.jpg", 80));
    // A failed save must not create the directories on its way either.
    EXPECT_FALSE(std::filesystem::exists(root.dir.file("missing")));
    EXPECT_NE(logText().find("Could not write 'missing/dir/a.jpg'."), std::string::npos);

    // Sides that the TGA header cannot hold: refused, the older file kept.
    writeFile("keep.tga", tgaFile(1, 1, {1}));
    // The sides are read back as signed 16-bit numbers, so the largest is 32767 and 40000 would
    // return as -25536.
    MemoryImageFile wide(40000, 1);
    EXPECT_FALSE(wide.saveTGA("keep.tga"));
    // The refusal has to come before the file is opened for writing, or the older content would be
    // lost.
    EXPECT_EQ(readFile("keep.tga"), tgaFile(1, 1, {1}));
}

// ---------------------------------------------------------------------------
// Refusals: damaged and unsupported files

enum class Kind { TGA, BMP, JPG };

// One damaged file with the refusal expected for it. The name also becomes part of the test's
// name.
struct Corruption {
    const char* name;
    Kind kind;
    Bytes bytes;
    // An empty text means that the message is the JPEG library's own; the test then asks just that
    // there is one.
    const char* message;
    // Function name the decoder must report with its refusal; the loaders show it in the fatal
    // error.
    const char* function;
};

// Works on its own copy, so the base file can serve several entries. drop must not exceed the
// size, as the subtraction would wrap.
Bytes truncated(Bytes b, size_t drop) {
    b.resize(b.size() - drop);
    return b;
}
Bytes patched(Bytes b, size_t at, uint8_t value) {
    b[at] = value;
    return b;
}
// wide selects the 32-bit size fields of a BMP, otherwise the 16-bit ones of a TGA are set. The
// pixels stay as they are, so the header can promise more than the file holds.
Bytes withSize(Bytes b, size_t at, uint32_t w, uint32_t h, bool wide) {
    if (wide) {
        put32(b, at, w);
        put32(b, at + 4, h);
    } else {
        put16(b, at, w);
        put16(b, at + 2, h);
    }
    return b;
}
// Changes the size in the frame header and leaves the compressed data for 16 x 8, so a refusal has
// to come from the header.
Bytes jpegSized(uint16_t w, uint16_t h) {
    Bytes b = validJpeg();
    setJpegSize(b, w, h);
    return b;
}

std::vector<Corruption> corruptions() {
    // Both small files have sizes that can be checked by hand. The TGA is 18 + 4 * 4 = 34 bytes,
    // so dropping 17 leaves one byte less than a header. The BMP has rows of 6 + 2 bytes and is 70
    // bytes long, so dropping 3 takes the last padding and one byte of the last pixel.
    const Bytes tga = tgaFile(2, 2, {1, 2, 3, 4});
    const Bytes bmp = bmpFile(2, 2, {1, 2, 3, 4});
    const Bytes jpg = validJpeg();
    const char* TGA = "MemoryImageFile::loadTGA";
    const char* BMP = "MemoryImageFile::loadBMP";
    const char* JPG = "MemoryImageFile::loadJPG";
    // Several entries aim at arithmetic. Patching byte 11 of the BMP moves the pixel offset to
    // 0x1036, far past 70 bytes, and the wrapping one makes it 0xFFFF0036, where adding the row
    // sizes in 32 bits could come out small again. Sides of 16384 and 4096 each fit the field, but
    // make 67108864 pixels, which is over the limit. The JPEG without its end marker is refused
    // although its scan data is whole.
    return {
        {"tga_empty", Kind::TGA, {}, "TGA is truncated.", TGA},
        {"tga_short_header", Kind::TGA, truncated(tga, 16 + 1), "TGA is truncated.", TGA},
        {"tga_rle", Kind::TGA, patched(tga, 2, 10), "TGA is compressed.", TGA},
        {"tga_colour_mapped", Kind::TGA, patched(tga, 2, 1), "TGA is compressed.", TGA},
        {"tga_24_bit", Kind::TGA, patched(tga, 16, 24), "TGA depth is not 32 bits", TGA},
        {"tga_top_origin", Kind::TGA, patched(tga, 17, 0x28), "TGA is flipped vertically.", TGA},
        {"tga_one_byte_short", Kind::TGA, truncated(tga, 1), "TGA is truncated.", TGA},
        {"tga_rows_beyond_file", Kind::TGA, withSize(tga, 12, 2, 3, false), "TGA is truncated.", TGA},
        {"tga_negative_width", Kind::TGA, withSize(tga, 12, 0xFFFE, 2, false),
         "Image size -2x2 is not supported.", TGA},
        {"tga_zero_height", Kind::TGA, withSize(tga, 12, 2, 0, false), "Image size 2x0 is not supported.",
         TGA},
        {"tga_huge", Kind::TGA, withSize(tga, 12, 32767, 32767, false),
         "Image size 32767x32767 is not supported.", TGA},
        {"tga_too_many_pixels", Kind::TGA, withSize(tga, 12, 16384, 4096, false),
         "Image size 16384x4096 is not supported.", TGA},
        {"bmp_empty", Kind::BMP, {}, "BMP is truncated.", BMP},
        {"bmp_short_header", Kind::BMP, Bytes(bmp.begin(), bmp.begin() + 53), "BMP is truncated.", BMP},
        {"bmp_32_bit", Kind::BMP, patched(bmp, 28, 32), "Only 24-bit BMPs are supported.", BMP},
        {"bmp_8_bit", Kind::BMP, patched(bmp, 28, 8), "Only 24-bit BMPs are supported.", BMP},
        {"bmp_last_pixel_cut", Kind::BMP, truncated(bmp, 2 + 1), "BMP is truncated.", BMP},
        {"bmp_offset_beyond_file", Kind::BMP, patched(bmp, 11, 0x10), "BMP is truncated.", BMP},
        {"bmp_offset_wraps", Kind::BMP, patched(patched(bmp, 13, 0xFF), 12, 0xFF), "BMP is truncated.", BMP},
        {"bmp_rows_beyond_file", Kind::BMP, withSize(bmp, 18, 2, 300, true), "BMP is truncated.", BMP},
        {"bmp_zero_width", Kind::BMP, withSize(bmp, 18, 0, 2, true), "Image size 0x2 is not supported.", BMP},
        {"bmp_most_negative_height", Kind::BMP, withSize(bmp, 18, 2, 0x80000000u, true),
         "Image size 2x-2147483648 is not supported.", BMP},
        {"bmp_huge", Kind::BMP, withSize(bmp, 18, 0x7FFFFFFF, 0x7FFFFFFF, true),
         "Image size 2147483647x2147483647 is not supported.", BMP},
        {"jpg_empty", Kind::JPG, {}, "Should not ever be called.", "kb_fill_input_buffer"},
        {"jpg_cut_in_scan", Kind::JPG, truncated(jpg, 40), "Should not ever be called.",
         "kb_fill_input_buffer"},
        {"jpg_no_end_marker", Kind::JPG, truncated(jpg, 2), "Should not ever be called.",
         "kb_fill_input_buffer"},
        {"jpg_not_a_jpeg", Kind::JPG, tga, "Not a JPEG file: starts with 0x00 0x00", "my_error_exit"},
        // Quantisation table index 5 (of 0 to 3) in the first table, after the 20 bytes of SOI and APP0.
        {"jpg_bad_table_index", Kind::JPG, patched(jpg, 24, 0x05), "", "my_error_exit"},
        {"jpg_greyscale", Kind::JPG, greyJpeg(), "Not implemented.", JPG},
        {"jpg_huge", Kind::JPG, jpegSized(60000, 60000), "Image size 60000x60000 is not supported.", JPG},
        {"jpg_zero_height", Kind::JPG, jpegSized(16, 0), "", "my_error_exit"},
    };
}

class ImageRefusal : public ::testing::TestWithParam<Corruption> {};

// Calls the decoders directly: they return false and fill in the failure, whereas the
// MemoryImageFile constructor would end the program.
TEST_P(ImageRefusal, IsRefusedWithItsReason) {
    const Corruption& c = GetParam();
    imagecodec::DecodedImage out;
    imagecodec::DecodeFailure failure;
    // An exact-size copy, so that a read past the end is caught by the sanitizers.
    std::unique_ptr<uint8_t[]> data(new uint8_t[c.bytes.size() ? c.bytes.size() : 1]);
    // For the empty files nothing is copied. The buffer still has one byte, so the pointer is
    // valid, while the size handed to the decoder is 0.
    std::copy(c.bytes.begin(), c.bytes.end(), data.get());
    bool ok = c.kind == Kind::TGA   ? imagecodec::decodeTGA(data.get(), c.bytes.size(), out, failure)
              : c.kind == Kind::BMP ? imagecodec::decodeBMP(data.get(), c.bytes.size(), out, failure)
                                    : imagecodec::decodeJPG(data.get(), c.bytes.size(), out, failure);
    ASSERT_FALSE(ok);
    // A refused file must leave no half-built image behind, even when the fault shows up late in
    // the pixels.
    EXPECT_EQ(out.pixels, nullptr);
    EXPECT_STREQ(failure.function, c.function);
    if (*c.message)
        EXPECT_EQ(failure.message, c.message);
    else
        EXPECT_FALSE(failure.message.empty()); // the library's own text
    EXPECT_GT(failure.line, 0);
}

INSTANTIATE_TEST_SUITE_P(Damaged, ImageRefusal, ::testing::ValuesIn(corruptions()),
                         [](const ::testing::TestParamInfo<Corruption>& info) {
                             // gtest accepts only letters, digits and underscores here and needs
                             // each name to be unique, which the names in the table must keep to.
                             return std::string(info.param.name);
                         });

TEST(ImageLimits, JpegPixelLimitIsChecked) {
    const Bytes jpg = validJpeg(16, 8);
    imagecodec::DecodedImage out;
    imagecodec::DecodeFailure failure;
    // 16 * 8 = 128 pixels: a limit of 127 refuses the file and 128 accepts it, so the limit itself
    // is still allowed.
    EXPECT_FALSE(imagecodec::decodeJPG(jpg.data(), jpg.size(), out, failure, 127));
    EXPECT_EQ(failure.message, "Image size 16x8 is not supported.");
    EXPECT_TRUE(imagecodec::decodeJPG(jpg.data(), jpg.size(), out, failure, 128));
}

// The loaders raise a refusal as the fatal error, with the decoder's function.
struct FatalCase {
    const char* file;
    Bytes bytes;
    // A regular expression, so dots and brackets of the expected text are escaped.
    const char* pattern;
};

// Takes the files and logger from MemoryImageFileTest. The parameter is an index into the table
// that the test builds in its body.
class ImageLoadFatal : public MemoryImageFileTest, public ::testing::WithParamInterface<int> {};

TEST_P(ImageLoadFatal, EndsTheProgramWithTheReason) {
    // The first entry holds a valid JPEG and fails by its name alone, because ".jpeg" does not
    // contain ".jpg". The other four pass the name check and fail in the decoder.
    const std::vector<FatalCase> cases = {
        {"gfx/logo.jpeg", validJpeg(),
         "Unknown image format \\(gfx/logo\\.jpeg\\)\\.\n Function: MemoryImageFile::MemoryImageFile\\(\\)"},
        {"rle.tga", patched(tgaFile(1, 1, {0}), 2, 10),
         "TGA is compressed\\.\n Function: MemoryImageFile::loadTGA\\(\\)"},
        {"pal.bmp", patched(bmpFile(1, 1, {0}), 28, 8),
         "Only 24-bit BMPs are supported\\.\n Function: MemoryImageFile::loadBMP\\(\\)"},
        {"cut.jpg", truncated(validJpeg(), 40),
         "Should not ever be called\\.\n Function: kb_fill_input_buffer\\(\\)"},
        {"bad.jpg", tgaFile(1, 1, {0}),
         "Not a JPEG file: starts with 0x00 0x00\n Function: my_error_exit\\(\\)"},
    };
    const FatalCase& c = cases[size_t(GetParam())];
    // The first case has a directory in its name, which must exist before the file can be written.
    std::filesystem::create_directories(root.dir.file("gfx"));
    writeFile(c.file, c.bytes);
    // The load happens inside the child process, so its exit code and message can be checked while
    // the test program runs on.
    EXPECT_EXIT(MemoryImageFile image(c.file), ::testing::ExitedWithCode(255), c.pattern);
}

// The end of the range is exclusive, giving indices 0 to 4. It must be changed together with the
// number of entries in the table.
INSTANTIATE_TEST_SUITE_P(Loaders, ImageLoadFatal, ::testing::Range(0, 5));

// ---------------------------------------------------------------------------
// Halving

TEST_F(MemoryImageFileTest, HalvingAveragesEachBlockAfterShifting) {
    MemoryImageFile image(3, 3);
    // One block fits into 3 x 3: the four values at the upper left. The others differ from it, so
    // reading any of them would change the result.
    const uint32_t values[9] = {0xFFFFFFFF, 0xFFFFFFFF, 0x11111111, //
                                0xFFFFFFFF, 0xFFFFFFFF, 0x22222222, //
                                0x33333333, 0x44444444, 0x55555555};
    std::copy(values, values + 9, image.pImageData);
    image.halveSize();
    ASSERT_EQ(image.width, 1);
    ASSERT_EQ(image.height, 1);
    EXPECT_EQ(image.pixel(0, 0), 0xFCFCFCFCu); // four 255s give 252; the odd row and column are dropped
    EXPECT_NE(logText().find("MemoryImageFile::halveSize(): Halving texture size (original size: 3x3)"),
              std::string::npos);

    // Channels stay apart: per channel (3>>2)+(7>>2)+(200>>2)+(255>>2) and so on.
    MemoryImageFile mixed(2, 2);
    mixed.pImageData[0] = UColor::fromChannels(3, 0, 100, 4);
    mixed.pImageData[1] = UColor::fromChannels(7, 1, 100, 8);
    mixed.pImageData[2] = UColor::fromChannels(200, 2, 100, 12);
    mixed.pImageData[3] = UColor::fromChannels(255, 3, 101, 16);
    mixed.halveSize();
    // Each value is divided by 4 before it is added, so a channel sums to at most 4 * 63 = 252 and
    // cannot carry into its neighbour. The price is the lost remainders: 0, 1, 2 and 3 give 0, and
    // 101 counts as 25 just like 100.
    EXPECT_EQ(mixed.pixel(0, 0), UColor::fromChannels(0 + 1 + 50 + 63, 0, 25 * 4, 1 + 2 + 3 + 4));
}

TEST_F(MemoryImageFileTest, HalvingAOneWideImageLeavesNoColumns) {
    MemoryImageFile image(1, 5);
    // Both sides are halved rounding down, so 1 becomes 0 and 5 becomes 2. Later calls have to
    // cope with an image that has rows but no pixels.
    image.halveSize();
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 2);
    image.dither15(); // nothing to touch, and nothing read outside
}

// ---------------------------------------------------------------------------
// Dithering

struct DitherCase {
    const char* name;
    // Selects dither12(), which keeps the upper 4 bits of a colour channel; otherwise dither15()
    // keeps the upper 5.
    bool twelve;
    int width, height;
    // Pixels from the top row down. Both lists need width * height entries, since the test copies
    // all of before into the image.
    std::vector<uint32_t> before, after;
};

class Dither : public MemoryImageFileTest, public ::testing::WithParamInterface<DitherCase> {};

TEST_P(Dither, GivesTheDiffusedValues) {
    const DitherCase& c = GetParam();
    MemoryImageFile image(c.width, c.height);
    std::copy(c.before.begin(), c.before.end(), image.pImageData);
    c.twelve ? image.dither12() : image.dither15();
    EXPECT_EQ(pixelsOf(image), c.after);
}

// The error e of a pixel is spread in sixteenths, 7e to the right, 5e below and 3e below left. In
// the one-pixel column e is 7, so 49 + 35 + 21 = 105 all land on the pixel beneath. In the
// wrapping case 0x1F leaves 15 and sends 105 / 16 = 6 right, where 8 + 6 = 14 is cut to 0 and
// leaves 14. The entry below then gets 5 * 15 + 3 * 14 = 117, 7 * 14 = 98 from the row's end and 3
// * 15 = 45 from its start.
INSTANTIATE_TEST_SUITE_P(
    Values, Dither,
    ::testing::Values(
        // Multiples of 8 carry no error: unchanged.
        DitherCase{"fifteen_exact",
                   false,
                   3,
                   1,
                   {0x12F80800, 0x00102030, 0xFFF8F8F8},
                   {0x12F80800, 0x00102030, 0xFFF8F8F8}},
        // 0x17 keeps 0x10 and sends 7 x 7 = 49 sixteenths right: 0x0D + 3 reaches 0x10.
        DitherCase{"twelve_lone_value", true, 2, 1, {0xFF000017, 0xFF00000D}, {0xFF000010, 0xFF000010}},
        // What leaves a one-pixel row right (7e) and below left (3e) lands below: 2 + 105/16 = 8.
        DitherCase{
            "fifteen_edges_carry_down", false, 1, 2, {0xFF000007, 0xFF000002}, {0xFF000000, 0xFF000008}},
        // The first entry below sums 117 + 98 + 45 = 260 and wraps to 4: 0x1F stays 0x10.
        DitherCase{"twelve_edge_sum_wraps",
                   true,
                   2,
                   2,
                   {0xFF00001F, 0xFF000008, 0xFF00001F, 0xFF00001F},
                   {0xFF000010, 0xFF000000, 0xFF000010, 0xFF000020}},
        // Three channels apart, red saturated (v clamps at 255), alpha untouched.
        DitherCase{"twelve_three_by_three",
                   true,
                   3,
                   3,
                   {0x80FF1F0F, 0x40FF2E17, 0xC0FF0D0B, 0x00FF3C1E, 0xFFFF0707, 0x11FF5A0F, 0x22FF0101,
                    0x33FFEEF9, 0x44FF1212},
                   {0x80F01000, 0x40F03010, 0xC0F00010, 0x00F04020, 0xFFF01000, 0x11F05010, 0x22F00000,
                    0x33F0F0F0, 0x44F01010}}),
    [](const ::testing::TestParamInfo<DitherCase>& info) { return std::string(info.param.name); });

TEST_F(MemoryImageFileTest, DitherKeepsAlphaAndOnlyKeptBits) {
    // Odd sides, and a multiplier whose product wraps in 32 bits, give 153 pixels with widely
    // scattered values in all channels.
    const int w = 17, h = 9;
    MemoryImageFile image(w, h);
    for (int i = 0; i < w * h; ++i)
        image.pImageData[i] = uint32_t(i) * 2654435761u;
    // Copied first, because dithering works in place.
    const std::vector<uint32_t> before = pixelsOf(image);
    image.dither12();
    for (int i = 0; i < w * h; ++i) {
        ASSERT_EQ(image.pImageData[i] >> 24, before[size_t(i)] >> 24) << i;
        // The mask covers the low 4 bits of the three colours, which dithering to 12 bits must
        // clear. Alpha is left out of it and compared with the copy instead.
        ASSERT_EQ(image.pImageData[i] & 0x000F0F0Fu, 0u) << i;
    }
}

} // namespace
