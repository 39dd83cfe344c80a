// Test scaffolding for textures and skins on the null backend: the graphics of
// GraphicsFixture with a chosen largest texture size, a file manager reading a
// small archive that the test writes (images made here, skin files as text), and
// the texels of a device texture read back.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FileManager.h"
#include "engine/core/WadArchive.h"
#include "engine/media/ImageCodec.h"
#include "engine/media/Texture.h"
#include "media/GraphicsFixture.h"

namespace test {

// A colour that tells every pixel of a test image apart (sides below 4096).
inline UColor pixelCode(int x, int y) {
    return UColor(0xFF000000u | (uint32_t(x) << 12) | uint32_t(y));
}

using PixelFunction = std::function<UColor(int x, int y)>;

inline std::vector<UColor> pixelsOf(int width, int height, const PixelFunction& at) {
    std::vector<UColor> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * size_t(width) + size_t(x)] = at(x, y);
    return pixels;
}

// A 32-bit TGA file of the image.
inline std::vector<uint8_t> tgaFile(int width, int height, const PixelFunction& at = pixelCode) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(imagecodec::encodeTGA(pixelsOf(width, height, at).data(), width, height, bytes));
    return bytes;
}

// A 24-bit BMP file of the image (no alpha).
inline std::vector<uint8_t> bmpFile(int width, int height, const PixelFunction& at = pixelCode) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(imagecodec::encodeBMP(pixelsOf(width, height, at).data(), width, height, bytes));
    return bytes;
}

inline std::vector<uint8_t> textFile(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

class TextureFixture : public GraphicsFixture {
protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        if (maxTextureSize) {
            D3DCAPS8 caps = plat::null::defaultDeviceCaps();
            caps.MaxTextureWidth = caps.MaxTextureHeight = DWORD(maxTextureSize);
            plat::null::setDeviceCaps(caps);
        }
        config().setBool("QelGraphics", "bSimulate256x256TextureHW", simulate256);
        beforeStart();
        start();
        files = new FileManager;
        root.root->fileManager = files;
    }
    void TearDown() override {
        textures.clear();
        root.root->fileManager = nullptr;
        delete files;
        files = nullptr;
        GraphicsFixture::TearDown();
    }

    // The configuration's last changes before the graphics start.
    virtual void beforeStart() {}

    // Writes the blocks as an archive in the test folder and mounts it.
    void mount(const std::vector<WadFile>& blocks) {
        const std::string path = root.dir.file("textures" + std::to_string(++archives) + ".dat");
        std::string problem;
        ASSERT_TRUE(writeWadArchive(path, blocks, false, &problem)) << problem;
        files->useWad(path);
    }

    // A texture kept until the end of the test.
    Texture* load(const std::string& name, int flags = 0) {
        textures.push_back(std::make_unique<Texture>(name, flags));
        return textures.back().get();
    }
    Texture* empty(int width, int height) {
        textures.push_back(std::make_unique<Texture>(width, height));
        return textures.back().get();
    }

    // Texel (x, y) of level 0 as the device holds it.
    static UColor texel(Texture* texture, int x, int y) {
        D3DLOCKED_RECT locked{};
        const RECT r{x, y, x + 1, y + 1};
        UColor value = 0;
        EXPECT_EQ(texture->dxTexture->LockRect(0, &locked, &r, D3DLOCK_READONLY), D3D_OK);
        if (locked.pBits) {
            std::memcpy(&value, locked.pBits, sizeof(value));
            texture->dxTexture->UnlockRect(0);
        }
        return value;
    }

    // Set before SetUp: the device's largest texture side (0: the default) and the
    // 256 x 256 simulation.
    int maxTextureSize = 0;
    bool simulate256 = false;

    FileManager* files = nullptr;
    std::vector<std::unique_ptr<Texture>> textures;
    int archives = 0;
};

} // namespace test
