/*
 * Turns an image file into a Direct3D texture and a list of skins that show parts of it. The
 * constructor loads the image, asks for a texture of its size and compares that with what the
 * device gave. An image that fits, or may be halved until it does, is copied into this one
 * texture, with skins read from the ini file beside it. Otherwise the image is cut into bordered
 * tiles held by child textures, and the skins are replaced by mosaics of quads on those tiles. The
 * ini file is read and checked before the pixels are copied on either path.
 */
#include "engine/media/Texture.h"

#include <algorithm>
#include <memory>

#include "engine/core/FileManager.h"
#include "engine/core/MemoryIniFile.h"
#include "engine/core/Qel.h"
#include "engine/core/Util.h"
#include "engine/media/D3DCheck.h"
#include "engine/media/MemoryImageFile.h"
#include "engine/media/MosaicSkin.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/Quad.h"
#include "qelplat/d3dx8.h"

QEL_IMPLEMENT_CLASS(Texture)

namespace {

// More sections than any image of the game needs (a font texture holds about a
// thousand glyphs); a file past it is damaged, not a texture to build.
constexpr size_t kMaxSkins = 4096;

IDirect3DDevice8* device() {
    return theQel->graphics->dxDevice;
}

RECT toRECT(const PixelRect& r) {
    RECT out;
    out.left = r.left;
    out.top = r.top;
    out.right = r.right;
    out.bottom = r.bottom;
    return out;
}

// One Quad of `texture` showing the pixel rectangle `r`.
Quad* makeQuad(Texture* texture, const PixelRect& r) {
    // The new quad is in no list yet, so the caller must store it where it will be deleted.
    auto* quad = new Quad;
    quad->pTexture = texture;
    quad->setSizeFromTexCoords();
    quad->setPixelRect(r);
    return quad;
}

} // namespace

Texture::Texture(std::string fileName, int flags) {
    subTextures = new QelBase;
    addChild(subTextures);

    QEL_LOG("Loading texture '%s'...", fileName.c_str());
    std::unique_ptr<MemoryImageFile> image = std::make_unique<MemoryImageFile>(fileName);

    // Dithering works on the loaded pixels, so it has to come before the halving and the copy into
    // the texture.
    if (theQel->graphics->bitsPerPixel <= 16 && !(flags & TEXTURE_NO_DITHER)) {
        if (theQel->ditherDepth == 15)
            image->dither15();
        else if (theQel->ditherDepth == 12)
            image->dither12();
    }
    hasAlpha = image->hasAlpha || (flags & TEXTURE_FORCE_ALPHA);

    // Skin files give pixels of the image as loaded, whatever halving follows.
    const int32_t imageWidth = image->width;
    const int32_t imageHeight = image->height;
    createEmptyTexture(image->width, image->height, flags);

    // The texture may come out smaller than the image, through a device limit or the 256 x 256
    // simulation, and this decides between a plain copy, halving and a mosaic.
    const bool fits = realWidth >= image->width && realHeight >= image->height;
    if (!fits && (flags & TEXTURE_HALVE_TO_FIT)) {
        // A 1024x300 image on a 256x256 texture is halved twice, to 512x150 and then 256x75,
        // because both axes must fit. scaleFactor grows by 4, and starting from 1 coordWidth
        // becomes 1024, so skin rectangles given in pixels of the full image keep their meaning.
        while (realWidth < image->width || realHeight < image->height) {
            image->halveSize();
            scaleFactor *= 2;
        }
        coordWidth = realWidth * scaleFactor;
        coordHeight = realHeight * scaleFactor;
    }
    if (fits || (flags & TEXTURE_HALVE_TO_FIT)) {
        loadSkins(fileName + ".ini");
        checkSkinsInside(fileName + ".ini", imageWidth, imageHeight);
        copyImageData(*image, nullptr, nullptr);
    } else {
        buildMosaic(fileName, *image);
    }
}

Texture::Texture(int width, int height) {
    subTextures = new QelBase;
    addChild(subTextures);
    createEmptyTexture(width, height, 0);
    // PixelRect lists left, top, bottom, right, so the height comes before the width. The
    // requested size is used because the real texture may be larger than the area asked for.
    skins.push_back(makeQuad(this, PixelRect{0, 0, requestedHeight, requestedWidth}));
}

Texture::~Texture() {
    // After buildMosaic these are the mosaic skins, which go before the sub-textures whose tiles
    // they point to.
    for (Skin* skin : skins)
        delete skin;
    if (dxTexture) {
        dxTexture->Release();
        dxTexture = nullptr;
    }
    skins.clear();
    // The QelBase part deletes subTextures, with the sub-textures and their tiles.
}

// Three sizes come out of this: requested is what the caller asked for, real is what the device
// made, and coord starts equal to real and grows only when the image is halved.
void Texture::createEmptyTexture(int width, int height, int flags) {
    QEL_LOG(" Requesting texture: %dx%d, format %s.", width, height,
            QelGraphics::D3DFORMAT2string(D3DFMT_A8R8G8B8).c_str());
    QEL_ASSERT(width > 0 && height > 0);
    requestedWidth = realWidth = width;
    requestedHeight = realHeight = height;

    // A 300x100 request becomes 300x256 with TEXTURE_ALLOW_512 and 256x256 without it, so the
    // second case can be smaller than the image.
    if (theQel->graphics->bSimulate256x256TextureHW) {
        if (flags & TEXTURE_ALLOW_512) {
            realWidth = std::clamp(realWidth, 256, 512);
            realHeight = std::clamp(realHeight, 256, 512);
        } else {
            realWidth = 256;
            realHeight = 256;
        }
    }

    // Only one mip level is made, which is why the locks and copies below use level 0 alone. The
    // managed pool keeps a system copy, so the contents survive a lost device.
    QEL_DX_CHECK(D3DXCreateTexture(device(), UINT(realWidth), UINT(realHeight), 1, 0, D3DFMT_A8R8G8B8,
                                   D3DPOOL_MANAGED, &dxTexture),
                 "D3DXCreateTexture( qel->pQelGraphics->dxDevice, realWidth, realHeight, 1, 0, D3DFMT_A8R8G8B8, "
                 "D3DPOOL_MANAGED, &dxTexture )");

    // D3DX may adjust the size and the format to what the device supports, so the real values are
    // read back and not assumed from the request.
    levelDesc = D3DSURFACE_DESC{};
    dxTexture->GetLevelDesc(0, &levelDesc);
    realWidth = coordWidth = int32_t(levelDesc.Width);
    realHeight = coordHeight = int32_t(levelDesc.Height);
    if (realWidth != requestedWidth || realHeight != requestedHeight)
        QEL_LOG(" Note! Texture has been resized to %dx%d.", realWidth, realHeight);
    if (levelDesc.Format != D3DFMT_A8R8G8B8)
        QEL_LOG(" Note! Texture format has changed to %s.", QelGraphics::D3DFORMAT2string(levelDesc.Format).c_str());
}

// Without an ini file the whole requested area becomes the single skin. With one, each section
// gives a Quad, and skin i of the list comes from section "Skin i".
void Texture::loadSkins(std::string iniFileName) {
    if (!theQel->fileManager->exists(iniFileName)) {
        skins.push_back(makeQuad(this, PixelRect{0, 0, requestedHeight, requestedWidth}));
        return;
    }

    MemoryIniFile ini(iniFileName);
    // Reads create the sections they name, so the count is taken first.
    const size_t n = ini.sectionCount();
    QEL_LOG("Texture contains %d skins.", int(n));
    if (n == 0)
        QEL_ERROR("Skin file '%s' lists no skins.", iniFileName.c_str());
    if (n > kMaxSkins)
        QEL_ERROR("Skin file '%s' lists %d skins, more than %d.", iniFileName.c_str(), int(n), int(kMaxSkins));

    // The names are built from the count, so sections must run from 0 without gaps. A file of
    // three sections needs Skin 0, 1 and 2; a section of another name also counts and makes the
    // last expected one fail the key check.
    for (size_t i = 0; i < n; ++i) {
        const std::string section = format("Skin %d", int(i));
        for (const char* key : {"left", "top", "width", "height"}) {
            if (!ini.hasKey(section, key))
                QEL_ERROR("Key '%s' could not be found in section '%s' of skin file '%s'.", key, section.c_str(),
                          iniFileName.c_str());
        }
        const int32_t left = ini.getInt(section, "left");
        const int32_t top = ini.getInt(section, "top");
        const int32_t w = ini.getInt(section, "width");
        const int32_t h = ini.getInt(section, "height");
        const int32_t adjX = ini.hasKey(section, "origin_adjust_x") ? ini.getInt(section, "origin_adjust_x") : 0;
        const int32_t adjY = ini.hasKey(section, "origin_adjust_y") ? ini.getInt(section, "origin_adjust_y") : 0;
        // Negative sizes would turn the quad inside out, and the edges are summed below.
        if (left < 0 || top < 0 || w <= 0 || h <= 0 || int64_t(left) + w > INT32_MAX ||
            int64_t(top) + h > INT32_MAX)
            QEL_ERROR("Section '%s' of skin file '%s' holds a bad rectangle (left %d, top %d, width %d, height %d).",
                      section.c_str(), iniFileName.c_str(), left, top, w, h);

        auto* quad = new Quad;
        quad->pTexture = this;
        quad->setSizeFromTexCoords();
        // An odd size would put the edges on half units: half a unit right and down
        // puts them back on whole units.
        if (w & 1)
            quad->origin.x -= 0.5f;
        // With a height of 5 the edges lie at -2.5 and 2.5; subtracting an origin of +0.5 moves
        // them to -3 and 2.
        if (h & 1)
            quad->origin.y += 0.5f;
        // The origin is subtracted when drawing, so a positive adjustment moves the skin right and
        // down, in the direction of image pixels: an adjY of 3 raises origin.y by 3 and lowers the
        // shape by 3.
        quad->origin.x -= float(adjX);
        quad->origin.y += float(adjY);
        quad->setPixelRect(PixelRect{left, top, top + h, left + w});
        skins.push_back(quad);
    }
}

// Only right and bottom need a test, since loadSkins refuses negative left and top. Both edges are
// exclusive, so a right edge equal to the image width is still inside. The cast requires that the
// list holds Quads, so this must run before buildMosaic swaps them for mosaics.
void Texture::checkSkinsInside(const std::string& iniFileName, int32_t imageWidth, int32_t imageHeight) const {
    for (size_t i = 0; i < skins.size(); ++i) {
        const PixelRect& r = static_cast<const Quad*>(skins[i])->pixelRect;
        if (r.right > imageWidth || r.bottom > imageHeight)
            QEL_ERROR("Section 'Skin %d' of skin file '%s' reaches outside the image of %dx%d (left %d, top %d, "
                      "right %d, bottom %d).",
                      int(i), iniFileName.c_str(), imageWidth, imageHeight, r.left, r.top, r.right, r.bottom);
    }
}

void Texture::clear(const PixelRect* rect, bool fillMask) {
    PixelRect r = rect ? *rect : PixelRect{0, 0, realHeight, realWidth};
    // A rectangle reaching past the texture would write past the locked surface.
    r.left = std::clamp(r.left, 0, realWidth);
    // The lower limit is the left edge already clamped, so a reversed rectangle comes out empty.
    // On a texture 256 wide, 300..400 becomes 256..256 and nothing is locked.
    r.right = std::clamp(r.right, r.left, realWidth);
    r.top = std::clamp(r.top, 0, realHeight);
    r.bottom = std::clamp(r.bottom, r.top, realHeight);
    if (r.width() == 0 || r.height() == 0)
        return;

    D3DLOCKED_RECT locked;
    const RECT rDX = toRECT(r);
    QEL_DX_CHECK(dxTexture->LockRect(0, &locked, &rDX, D3DLOCK_DISCARD),
                 "dxTexture->LockRect(0,&locked,&rDX,D3DLOCK_DISCARD)");
    const uint32_t value = fillMask ? QelGraphics::D3DFORMAT2colormask(levelDesc.Format) : 0;
    auto* row = static_cast<uint8_t*>(locked.pBits);
    const bool sixteenBits = QelGraphics::D3DFORMAT2bits(levelDesc.Format) == 16;
    // Pitch is in bytes and may be larger than the row's pixels, so rows advance through a byte
    // pointer. pBits already points at the corner of the locked rectangle, so y counts from 0.
    for (int32_t y = 0; y < r.height(); ++y, row += locked.Pitch) {
        if (sixteenBits)
            std::fill_n(reinterpret_cast<uint16_t*>(row), r.width(), uint16_t(value));
        else
            std::fill_n(reinterpret_cast<uint32_t*>(row), r.width(), value);
    }
    dxTexture->UnlockRect(0);
}

// A null sourceRect means the whole image and a null destPoint the top-left texel. The copy is one
// to one without filtering, so the same width and height must fit at both ends.
void Texture::copyImageData(const MemoryImageFile& image, const PixelRect* sourceRect, const PixelPoint* destPoint) {
    const PixelRect wholeImage{0, 0, image.height, image.width};
    const PixelPoint origin{0, 0};
    // A rectangle of image pixels means nothing on a halved texture.
    if (sourceRect && scaleFactor != 1)
        qelAssertFailed("scaleFactor==1", QEL_FUNC, __FILE__, __LINE__);
    if (!sourceRect)
        sourceRect = &wholeImage;
    if (!destPoint)
        destPoint = &origin;
    if (!(destPoint->x + sourceRect->width() <= realWidth && destPoint->y + sourceRect->height() <= realHeight))
        qelAssertFailed("destPoint->x+sourceRect->width()<=realWidth && destPoint->y+sourceRect->height()<=realHeight",
                        QEL_FUNC, __FILE__, __LINE__);
    // The copy reads the image and writes the texture only inside both.
    if (sourceRect->left < 0 || sourceRect->top < 0 || sourceRect->right > image.width ||
        sourceRect->bottom > image.height || sourceRect->width() < 0 || sourceRect->height() < 0 ||
        destPoint->x < 0 || destPoint->y < 0)
        qelAssertFailed("the rectangle lies inside the image and the texture", QEL_FUNC, __FILE__, __LINE__);

    IDirect3DSurface8* pSurfaceLevel = nullptr;
    // GetSurfaceLevel adds a reference, which has to be released on the failing path as well as at
    // the end.
    QEL_DX_CHECK(dxTexture->GetSurfaceLevel(0, &pSurfaceLevel), "dxTexture->GetSurfaceLevel(0,&pSurfaceLevel)");
    const RECT destRectDX{destPoint->x, destPoint->y, destPoint->x + sourceRect->width(),
                          destPoint->y + sourceRect->height()};
    const RECT sourceRectDX = toRECT(*sourceRect);
    // The pitch is that of the whole image, not of the source rectangle; D3DX converts the pixels
    // if the surface has another format.
    const HRESULT hr = D3DXLoadSurfaceFromMemory(pSurfaceLevel, nullptr, &destRectDX, image.pImageData,
                                                 D3DFMT_A8R8G8B8, UINT(image.width) * UINT(sizeof(UColor)), nullptr,
                                                 &sourceRectDX, D3DX_FILTER_NONE, 0);
    if (FAILED(hr)) {
        pSurfaceLevel->Release();
        QEL_DX_FAILED(hr, "D3DXLoadSurfaceFromMemory( pSurfaceLevel, NULL, &destRectDX, sourceData->pImageData, "
                          "D3DFMT_A8R8G8B8, sourceData->width*sizeof(UColor), NULL, &sourceRectDX, "
                          "D3DX_FILTER_NONE, 0 )");
    }
    pSurfaceLevel->Release();
}

// The usage counters grow at most once per frame for a texture: a second bind in the same frame
// sets the stage again but finds lastBoundFrame equal to frameCount.
void Texture::bind() {
    device()->SetTexture(0, dxTexture);
    if (lastBoundFrame < theQel->frameCount) {
        theQel->texturesUsed += 1;
        theQel->texelsUsed += int32_t(levelDesc.Width * levelDesc.Height);
        lastBoundFrame = theQel->frameCount;
    }
}

void Texture::buildMosaic(const std::string& fileName, MemoryImageFile& image) {
    const std::string iniFileName = fileName + ".ini";
    loadSkins(iniFileName);
    // A tile of a skin past the image would belong to a sub-texture that is never made.
    checkSkinsInside(iniFileName, image.width, image.height);

    // The cut follows the size the sub-textures really get: under the 256 x 256
    // simulation a sub-texture may come out smaller than this texture.
    auto* first = new Texture(realWidth, realHeight);
    // The texture made for measuring is not wasted: it becomes the first tile in the loop below.
    const int32_t tileWidth = first->realWidth;
    const int32_t tileHeight = first->realHeight;
    const bool fitsX = image.width <= tileWidth;
    const bool fitsY = image.height <= tileHeight;
    QEL_LOG("Mosaic axis: %s %s", fitsX ? "" : "X", fitsY ? "" : "Y");
    // A cut axis keeps a border texel on either side of every tile.
    if ((!fitsX && tileWidth < 3) || (!fitsY && tileHeight < 3))
        QEL_ERROR("Texture '%s' cannot be cut into tiles of %dx%d.", fileName.c_str(), tileWidth, tileHeight);
    // With 256 wide tiles and an image 600 wide, each tile carries 254 columns of its own and a
    // border column on either side, so filtering at a tile's edge reads the neighbouring pixels
    // and shows no seam. An axis that fits needs no cut and no border.
    const int32_t stepX = fitsX ? tileWidth : tileWidth - 2;
    const int32_t padX = fitsX ? 0 : 1;
    const int32_t stepY = fitsY ? tileHeight : tileHeight - 2;
    const int32_t padY = fitsY ? 0 : 1;

    std::vector<Texture*> parts;
    // Tiles are made row by row from left to right, and the index computed for the mosaics relies
    // on that order. For a width of 600 the columns start at 0, 254 and 508.
    for (int32_t y0 = 0; y0 < image.height; y0 += stepY) {
        const int32_t y1 = std::min(y0 + stepY, image.height);
        for (int32_t x0 = 0; x0 < image.width; x0 += stepX) {
            const int32_t x1 = std::min(x0 + stepX, image.width);
            // The source includes the border: the tile at 254 reads 253..509, a full 256 columns.
            // The first reads -1..255, which is clipped to 0..255 and shifted to column 1, leaving
            // column 0 for the repeated edge.
            PixelRect source{x0 - padX, y0 - padY, y1 + padY, x1 + padX};
            PixelPoint dest{0, 0};
            const bool clipLeft = source.left < 0;
            const bool clipTop = source.top < 0;
            const bool clipRight = source.right > image.width;
            const bool clipBottom = source.bottom > image.height;
            if (clipLeft)
                source.left = 0, dest.x = 1;
            if (clipTop)
                source.top = 0, dest.y = 1;
            if (clipRight)
                source.right = image.width;
            if (clipBottom)
                source.bottom = image.height;

            Texture* part = parts.empty() ? first : new Texture(realWidth, realHeight);
            // From here subTextures owns the tile texture, and parts is only an index into it for
            // this method.
            subTextures->addChild(part);
            parts.push_back(part);
            part->hasAlpha = hasAlpha;
            part->copyImageData(image, &source, &dest);
            // The image's own edge repeated as the border that a neighbour gives inside.
            const int32_t w = source.width();
            const int32_t h = source.height();
            if (clipLeft) {
                const PixelRect column{source.left, source.top, source.bottom, source.left + 1};
                const PixelPoint at{0, dest.y};
                part->copyImageData(image, &column, &at);
            }
            if (clipTop) {
                const PixelRect row{source.left, source.top, source.top + 1, source.right};
                const PixelPoint at{dest.x, 0};
                part->copyImageData(image, &row, &at);
            }
            // The last tile of the 600 wide image reads 507..600, so w is 93 and the repeated
            // column lands at 93, directly after the copied pixels.
            if (clipRight) {
                const PixelRect column{source.right - 1, source.top, source.bottom, source.right};
                const PixelPoint at{dest.x + w, dest.y};
                part->copyImageData(image, &column, &at);
            }
            if (clipBottom) {
                const PixelRect row{source.left, source.bottom - 1, source.bottom, source.right};
                const PixelPoint at{dest.x, dest.y + h};
                part->copyImageData(image, &row, &at);
            }
        }
    }
    QEL_LOG("Created %d subTextures.", int(subTextures->count()));

    // Subtracting 1 first makes this agree with the loop above: 600 gives 599 / 254 + 1 = 3, and
    // an exact 508 gives 2 without an empty third tile.
    const int32_t tilesPerRow = (image.width - 1) / stepX + 1;
    std::vector<Skin*> mosaics;
    mosaics.reserve(skins.size());
    for (Skin* skin : skins) {
        const PixelRect& r = static_cast<Quad*>(skin)->pixelRect;
        auto* mosaic = new MosaicSkin;
        // The right edge is exclusive, so the last column comes from right - 1. A skin over
        // 200..300 with a step of 254 starts in column 0 and ends in column 1, giving two columns.
        const int32_t c0 = r.left / stepX;
        const int32_t r0 = r.top / stepY;
        mosaic->columns = (r.right - 1) / stepX - c0 + 1;
        mosaic->rows = (r.bottom - 1) / stepY - r0 + 1;
        mosaic->tileCount = mosaic->columns * mosaic->rows;
        mosaic->vbuffer.setVertexCount(4 * mosaic->tileCount);
        for (int32_t row = 0; row < mosaic->rows; ++row) {
            for (int32_t column = 0; column < mosaic->columns; ++column) {
                // The skin's edges are taken relative to each tile's own area, clamped to it and
                // moved past the border. For 200..300 the first tile shows 201..255 and the second
                // 1..47, which is 54 + 46 = 100 pixels.
                const int32_t tx = (c0 + column) * stepX;
                const int32_t ty = (r0 + row) * stepY;
                const PixelRect tileRect{std::clamp(r.left - tx, 0, stepX) + padX,
                                         std::clamp(r.top - ty, 0, stepY) + padY,
                                         std::clamp(r.bottom - ty, 0, stepY) + padY,
                                         std::clamp(r.right - tx, 0, stepX) + padX};
                const size_t index = size_t(tilesPerRow) * size_t(r0 + row) + size_t(c0 + column);
                QEL_ASSERT(index < parts.size());
                Texture* part = parts[index];
                Quad* tile = makeQuad(part, tileRect);
                // The sub-texture's list deletes the tile, and the mosaic's list uses the same
                // pointer for drawing, so a mosaic must not outlive the sub-textures.
                part->skins.push_back(tile);
                mosaic->tiles.push_back(tile);
            }
        }
        mosaic->layout();
        // The origin carries the half unit for odd sizes and the adjustments from the ini file, so
        // the mosaic lands where the single quad would have.
        mosaic->origin = skin->origin;
        mosaics.push_back(mosaic);
    }
    // The old quads are deleted only now because their rectangles and origins were read above. The
    // mosaics keep the same order, so skin numbers stay valid.
    for (Skin* skin : skins)
        delete skin;
    skins = std::move(mosaics);
}
