// A decoded image in memory (width x height UColor pixels, row 0 at the top): reads
// 32-bit TGA, 24-bit BMP and JPEG files, writes the same three formats, and halves or
// dithers the pixels for textures. Decoding failures are fatal; imagecodec (in
// ImageCodec.h) holds the same decoders without the fatal path.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/LoadedFile.h"
#include "engine/media/ImageCodec.h"
#include "engine/media/UColor.h"

class MemoryImageFile : public LoadedFile {
public:
    // Reads the file through the file manager and decodes it by its (lower-case)
    // name: ".tga", then ".bmp", then ".jpg" anywhere in it. Frees the file bytes.
    explicit MemoryImageFile(const std::string& fileName);
    // A blank image of uninitialised pixels for the caller to fill; hasAlpha is true.
    MemoryImageFile(int width, int height);
    ~MemoryImageFile() override;

    // Decode the file bytes (pData, size) into the pixels.
    void loadTGA();
    void loadBMP();
    void loadJPG();

    // Both sizes halved, rounded down; each pixel from its 2 x 2 block.
    void halveSize();
    // Colour channels reduced to 4 (dither12) or 5 (dither15) bits by error diffusion.
    void dither12();
    void dither15();

    // The files are written safely (temporary file, then rename). False, with a log
    // line, when nothing was written; an older file of that name is then kept.
    bool saveTGA(const std::string& fileName);
    bool saveBMP(const std::string& fileName);
    bool saveJPG(const std::string& fileName, int quality);

    // Pixel (x, y), counted from the top-left corner; the caller keeps within the image.
    UColor& pixel(int x, int y) { return pImageData[size_t(y) * size_t(width) + size_t(x)]; }
    const UColor& pixel(int x, int y) const { return pImageData[size_t(y) * size_t(width) + size_t(x)]; }

    bool hasAlpha = true;
    int32_t width = 0;
    int32_t height = 0;
    UColor* pImageData = nullptr; // owned, width x height pixels

private:
    using Decoder = bool (*)(const uint8_t*, size_t, imagecodec::DecodedImage&, imagecodec::DecodeFailure&, int64_t);
    // Takes over the decoded file bytes, or raises the decoder's refusal as a fatal error.
    void decodeWith(Decoder decode);
};
