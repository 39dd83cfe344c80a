// A 32-bit device texture made from an image file (or empty, as a target of pixel
// copies) together with its skins: one Quad per rectangle of the image's skin file, or
// one for the whole image. An image larger than the device allows is halved to fit or
// cut into sub-textures drawn by mosaic skins.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/QelBase.h"
#include "engine/media/PixelRect.h"
#include "qelplat/d3d8.h"

class MemoryImageFile;
class Skin;

// Constructor flags of Texture; other bits have no effect.
enum TextureFlags {
    TEXTURE_FORCE_ALPHA = 0x01,  // blended whatever the image says
    TEXTURE_HALVE_TO_FIT = 0x02, // halve a too large image instead of a mosaic
    TEXTURE_ALLOW_512 = 0x04,    // under the 256 x 256 simulation: 256 to 512 texels a side
    TEXTURE_NO_DITHER = 0x10,    // never dithered
};

class Texture : public QelBase {
    QEL_DECLARE_CLASS(Texture)
public:
    // Loads the image through the file manager, with its skin file (fileName + ".ini").
    Texture(std::string fileName, int flags);
    // An empty texture with one skin over the requested size.
    Texture(int width, int height);
    ~Texture() override;

    void createEmptyTexture(int width, int height, int flags);
    // Fills `skins` from a skin file, or with one skin over the whole texture when the
    // file does not exist. A malformed file is fatal.
    void loadSkins(std::string iniFileName);
    // Fills a rectangle of the texture (none: all of it) with 0, or with the colour
    // mask of its format.
    void clear(const PixelRect* rect, bool fillMask);
    // Copies pixels of an image into the texture; none means the whole image, at (0, 0).
    void copyImageData(const MemoryImageFile& image, const PixelRect* sourceRect, const PixelPoint* destPoint);
    // Sets the texture on stage 0 and counts it once per frame in the statistics.
    void bind();

    int32_t coordWidth = 0;
    int32_t coordHeight = 0;
    int32_t requestedWidth = 0;
    int32_t requestedHeight = 0;
    std::vector<Skin*> skins; // owned; index i is the resource "<name>:i"
    bool hasAlpha = true;
    QelBase* subTextures = nullptr; // child of the texture; the sub-textures of a mosaic
    int32_t lastBoundFrame = 0;
    int32_t realWidth = 0;
    int32_t realHeight = 0;
    int32_t scaleFactor = 1;
    IDirect3DTexture8* dxTexture = nullptr; // owned; one level, managed pool
    D3DSURFACE_DESC levelDesc{};

private:
    // Fatal when a skin read from the file reaches past the image as loaded.
    void checkSkinsInside(const std::string& iniFileName, int32_t imageWidth, int32_t imageHeight) const;
    // Cuts the image into sub-textures and replaces every skin by a mosaic of tiles.
    void buildMosaic(const std::string& fileName, MemoryImageFile& image);
};
