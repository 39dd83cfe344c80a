// Texture on the null device: its class record, images loaded with and without a
// skin file, the device texture's size and the texels copied into it, halving and
// mosaics for images over the device's largest size, the 256 x 256 simulation,
// dithering by depth, clear, bind's once-per-frame count, the empty texture, and
// the fatal paths (damaged skin files, device failures, copies outside the texture).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Qel.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/Util.h"
#include "engine/media/MemoryImageFile.h"
#include "engine/media/MosaicSkin.h"
#include "engine/media/Quad.h"
#include "engine/media/Texture.h"
#include "media/TextureFixture.h"

namespace {

using test::pixelCode;

// Runs on the fixture's defaults: no limit on the texture side beyond the null device's own, and
// no 256 x 256 simulation.
class TextureTest : public test::TextureFixture {};

// A device whose largest texture is 256 x 256.
class SmallDeviceTextureTest : public test::TextureFixture {
protected:
    // The size has to be set before the base SetUp, which copies it into the device caps ahead of
    // starting the graphics; set later, it would have no effect.
    void SetUp() override {
        maxTextureSize = 256;
        TextureFixture::SetUp();
    }
};

class Simulated256TextureTest : public test::TextureFixture {
protected:
    // Set first for the same reason: the base SetUp writes the flag into the configuration before
    // the graphics start and read it.
    void SetUp() override {
        simulate256 = true;
        TextureFixture::SetUp();
    }
};

// Gives null when skin i is not a Quad, which is how the tests tell a plain skin from a mosaic. A
// missing index throws through at() instead of reading past the list.
Quad* quadAt(Texture* texture, size_t i) {
    return dynamic_cast<Quad*>(texture->skins.at(i));
}

// Needs no device or texture: the class record is there from staticClass alone. Its null factory
// means that the record offers no way to create a Texture.
TEST(TextureClassTest, RegisteredUnderQelBaseWithoutAFactory) {
    RuntimeClass* record = Texture::staticClass();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, "Texture");
    ASSERT_NE(record->parent, nullptr);
    EXPECT_EQ(record->parent->name, "QelBase");
    EXPECT_EQ(record->factory, nullptr);
}

TEST_F(TextureTest, WithoutASkinFileOneSkinCoversTheWholeImage) {
    mount({{"gfx/plain.tga", test::tgaFile(100, 50)}});
    Texture* t = load("gfx/plain.tga");

    EXPECT_EQ(t->requestedWidth, 100);
    EXPECT_EQ(t->requestedHeight, 50);
    // Sides are raised to the next power of two, 100 to 128 and 50 to 64. At scale 1 the
    // coordinate size equals the real size.
    EXPECT_EQ(t->realWidth, 128);
    EXPECT_EQ(t->realHeight, 64);
    EXPECT_EQ(t->coordWidth, 128);
    EXPECT_EQ(t->coordHeight, 64);
    EXPECT_EQ(t->scaleFactor, 1);
    EXPECT_TRUE(t->hasAlpha);
    EXPECT_EQ(t->subTextures->parent, t);
    EXPECT_EQ(t->subTextures->count(), 0u);
    // One level of A8R8G8B8 in the managed pool, which outlives device resets.
    const std::vector<std::string> calls = plat::null::deviceCalls();
    // The arguments are width, height, levels, usage, format and pool; 21 is D3DFMT_A8R8G8B8 and
    // the last 1 is D3DPOOL_MANAGED.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "CreateTexture(128,64,1,0x0,21,1)"), calls.end());

    ASSERT_EQ(t->skins.size(), 1u);
    Quad* q = quadAt(t, 0);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->pTexture, t);
    EXPECT_FLOAT_EQ(q->width, 100);
    EXPECT_FLOAT_EQ(q->height, 50);
    EXPECT_FLOAT_EQ(q->uLeft, 0);
    EXPECT_FLOAT_EQ(q->vTop, 0);
    // Texture coordinates are measured against the real size, so the skin ends at 100 / 128 and 50
    // / 64, both 0.78125, and the padding stays undrawn.
    EXPECT_FLOAT_EQ(q->uRight, 0.78125f);
    EXPECT_FLOAT_EQ(q->vBottom, 0.78125f);
    EXPECT_EQ(q->origin, D3DXVECTOR3(0, 0, 0));

    // The image lies in the top-left corner, rows from the top.
    for (auto [x, y] : {std::pair{0, 0}, {99, 0}, {0, 49}, {57, 31}, {99, 49}})
        EXPECT_EQ(texel(t, x, y), pixelCode(x, y)) << x << "," << y;

    // Only the first line is compared, as loading may log more under the same name. The creation
    // lines further down are compared in full.
    const std::vector<std::string> lines = logMessages("Texture::Texture");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Loading texture 'gfx/plain.tga'...");
    const std::vector<std::string> creation = logMessages("Texture::createEmptyTexture");
    EXPECT_EQ(creation, (std::vector<std::string>{" Requesting texture: 100x50, format D3DFMT_A8R8G8B8.",
                                                   " Note! Texture has been resized to 128x64."}));
    // Without a skin file the single skin is made with no skin count in the log.
    EXPECT_TRUE(logMessages("Texture::loadSkins").empty());
}

TEST_F(TextureTest, SkinFileSectionsGiveRectanglesAndOrigins) {
    // Sections out of order: skin i is always section "Skin i".
    const std::string ini = "[Skin 2]\nleft=10\ntop=20\nwidth=4\nheight=3\n"
                            "[Skin 0]\nleft=0\ntop=0\nwidth=5\nheight=4\norigin_adjust_x=2\n"
                            "[Skin 1]\nleft=32\ntop=8\nwidth=16\nheight=8\norigin_adjust_x=-3\norigin_adjust_y=5\n"
                            "[Skin 3]\nleft=1\ntop=1\nwidth=7\nheight=9\n";
    mount({{"gfx/coin.tga", test::tgaFile(64, 32)}, {"gfx/coin.tga.ini", test::textFile(ini)}});
    Texture* t = load("gfx/coin.tga");
    ASSERT_EQ(t->skins.size(), 4u);

    struct Expected {
        PixelRect rect;
        D3DXVECTOR3 origin;
    };
    // The rectangles list left, top, bottom, right, in that order. Right and bottom are exclusive:
    // section 2 has left 10 and width 4, so right is 14, and top 20 with height 3 gives bottom 23.
    // Origins start from half a unit for an odd side, plus the file's adjustment, with x negated:
    // width 5 and adjust 2 give -(0.5 + 2) = -2.5.
    const Expected expected[] = {
        {{0, 0, 4, 5}, {-2.5f, 0, 0}},   // odd width: half a unit right, then 2 more
        {{32, 8, 16, 48}, {3, 5, 0}},    // drawn 3 left (adjust -3) and 5 down
        {{10, 20, 23, 14}, {0, 0.5f, 0}}, // odd height: half a unit down
        {{1, 1, 10, 8}, {-0.5f, 0.5f, 0}},
    };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        Quad* q = quadAt(t, i);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->pTexture, t);
        EXPECT_EQ(q->pixelRect.left, expected[i].rect.left);
        EXPECT_EQ(q->pixelRect.top, expected[i].rect.top);
        EXPECT_EQ(q->pixelRect.bottom, expected[i].rect.bottom);
        EXPECT_EQ(q->pixelRect.right, expected[i].rect.right);
        EXPECT_FLOAT_EQ(q->width, float(expected[i].rect.width()));
        EXPECT_FLOAT_EQ(q->height, float(expected[i].rect.height()));
        // 64 and 32 are the sides of the texture, which this image fills exactly, so no padding
        // enters the division.
        EXPECT_FLOAT_EQ(q->uLeft, float(expected[i].rect.left) / 64);
        EXPECT_FLOAT_EQ(q->vBottom, float(expected[i].rect.bottom) / 32);
        EXPECT_EQ(q->origin, expected[i].origin);
    }
    EXPECT_EQ(logMessages("Texture::loadSkins"), (std::vector<std::string>{"Texture contains 4 skins."}));
}

TEST_F(TextureTest, SkinsAreTheFramesTheLoaderRegistersByIndex) {
    const std::string ini = "[Skin 0]\nleft=0\ntop=0\nwidth=8\nheight=8\n[Skin 1]\nleft=8\ntop=0\nwidth=8\nheight=8\n";
    mount({{"gfx/hud.tga", test::tgaFile(16, 8)}, {"gfx/hud.tga.ini", test::textFile(ini)}});
    Texture* t = load("gfx/hud.tga");
    ResourceManager resources;
    // The texture goes in under its plain name and its skins as name:index, so the order of the
    // skins list decides what "hud:1" means.
    resources.addResource("hud", t);
    for (size_t i = 0; i < t->skins.size(); ++i)
        resources.addResource(format("%s:%d", "hud", int(i)), t->skins[i]);

    EXPECT_EQ(resources.find("hud"), t);
    auto* frame = dynamic_cast<Quad*>(resources.find("hud:1"));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->pixelRect.left, 8);
    EXPECT_EQ(resources.nameOf(t->skins[0]), "hud:0");
    // Two sections give the indices 0 and 1; the lookup of index 2, made with false, comes back
    // null.
    EXPECT_EQ(resources.find("hud:2", false), nullptr);
}

TEST_F(TextureTest, OpaqueImagesAreDrawnWithoutBlendingUnlessForced) {
    mount({{"gfx/a.tga", test::tgaFile(4, 4)}, {"gfx/b.bmp", test::bmpFile(4, 4)}});
    // Every pixel of this TGA has alpha 255, yet hasAlpha is true: the 32-bit format decides, not
    // the pixel values. The 24-bit BMP has no alpha, and the flag alone changes the result for the
    // same file.
    EXPECT_TRUE(load("gfx/a.tga")->hasAlpha);
    EXPECT_FALSE(load("gfx/b.bmp")->hasAlpha);
    EXPECT_TRUE(load("gfx/b.bmp", TEXTURE_FORCE_ALPHA)->hasAlpha);
}

// One row of the dither table: display depth, dither setting and load flags, with the texel they
// must lead to.
struct DitherCase {
    const char* name;
    int32_t bitsPerPixel;
    int32_t ditherDepth;
    int flags;
    uint32_t expected; // texel (0, 0) of an image filled with 0x801B1B1B
};

class TextureDitherTest : public test::TextureFixture, public ::testing::WithParamInterface<DitherCase> {};

TEST_P(TextureDitherTest, DepthChoosesTheDither) {
    const DitherCase& c = GetParam();
    // Both depths must be in place before the load, because the dither is applied to the pixels on
    // their way into the texture.
    graphics->bitsPerPixel = c.bitsPerPixel;
    root.root->ditherDepth = c.ditherDepth;
    // With one colour over the whole image, a change in the texel can come from the dither alone,
    // not from a neighbouring pixel.
    mount({{"gfx/grey.tga", test::tgaFile(8, 8, [](int, int) { return UColor(0x801B1B1B); })}});
    Texture* t = load("gfx/grey.tga", c.flags);
    EXPECT_EQ(uint32_t(texel(t, 0, 0)), c.expected);
}

// The colour value 0x1B is 27. At this texel five bits keep its upper part, 24 (0x18), and four
// bits keep 16 (0x10); alpha 0x80 stays in all rows. A change needs a 16-bit display, a depth of
// 15 or 12 and no TEXTURE_NO_DITHER; with another depth, a 32-bit display or that flag the texel
// comes out as it went in.
INSTANTIATE_TEST_SUITE_P(Table, TextureDitherTest,
                         ::testing::Values(DitherCase{"FiveBits", 16, 15, 0, 0x80181818},
                                           DitherCase{"FourBits", 16, 12, 0, 0x80101010},
                                           DitherCase{"OtherDepth", 16, 16, 0, 0x801B1B1B},
                                           DitherCase{"NoDepth", 16, 0, 0, 0x801B1B1B},
                                           DitherCase{"TrueColour", 32, 15, 0, 0x801B1B1B},
                                           DitherCase{"NoDitherFlag", 16, 12, TEXTURE_NO_DITHER, 0x801B1B1B},
                                           DitherCase{"OtherFlagsDither", 16, 12, 0x08, 0x80101010}),
                         [](const auto& info) { return std::string(info.param.name); });

// The boundary case: sides equal to the device's limit still make one plain texture. The border
// texels of a mosaic would leave no room for 256 pixels, so the last pixel at (255, 255) shows
// that no border was added.
TEST_F(SmallDeviceTextureTest, ImageAsLargeAsTheTextureFits) {
    mount({{"gfx/full.tga", test::tgaFile(256, 256)}});
    Texture* t = load("gfx/full.tga");
    EXPECT_EQ(t->realWidth, 256);
    EXPECT_EQ(t->scaleFactor, 1);
    EXPECT_EQ(t->subTextures->count(), 0u);
    ASSERT_EQ(t->skins.size(), 1u);
    EXPECT_NE(quadAt(t, 0), nullptr);
    EXPECT_EQ(texel(t, 255, 255), pixelCode(255, 255));
    EXPECT_TRUE(logMessages("Texture::buildMosaic").empty());
}

TEST_F(SmallDeviceTextureTest, WideImageBecomesAMosaicCutAlongXOnly) {
    mount({{"gfx/wide.tga", test::tgaFile(300, 200)},
           {"gfx/wide.tga.ini", test::textFile("[Skin 0]\nleft=0\ntop=0\nwidth=300\nheight=200\n")}});
    Texture* t = load("gfx/wide.tga");

    // The blank after X is part of the message; a Y follows it when the image is cut along that
    // axis too.
    EXPECT_EQ(logMessages("Texture::buildMosaic"),
              (std::vector<std::string>{"Mosaic axis: X ", "Created 2 subTextures."}));
    ASSERT_EQ(t->subTextures->count(), 2u);
    auto* first = dynamic_cast<Texture*>(t->subTextures->firstChild);
    auto* second = dynamic_cast<Texture*>(t->subTextures->lastChild);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // A 256-texel tile keeps one border texel on either side of the cut axis, leaving 254 for the
    // image. The 300 columns split into 254 and 46, hence two sub-textures.
    EXPECT_EQ(first->realWidth, 256);
    EXPECT_EQ(first->realHeight, 256);
    EXPECT_EQ(first->hasAlpha, t->hasAlpha);

    // Each tile carries one pixel of its neighbour, or its own edge repeated.
    for (int y : {0, 57, 199}) {
        // In the first tile texel n holds pixel n - 1, in the second pixel 253 + n. Texel 255 of
        // the first repeats pixel 254, where the second tile's own part begins. Along Y, which is
        // not cut, texel row y is image row y, with no border.
        EXPECT_EQ(texel(first, 0, y), pixelCode(0, y));
        EXPECT_EQ(texel(first, 1, y), pixelCode(0, y));
        EXPECT_EQ(texel(first, 254, y), pixelCode(253, y));
        EXPECT_EQ(texel(first, 255, y), pixelCode(254, y));
        EXPECT_EQ(texel(second, 0, y), pixelCode(253, y));
        EXPECT_EQ(texel(second, 1, y), pixelCode(254, y));
        EXPECT_EQ(texel(second, 46, y), pixelCode(299, y));
        EXPECT_EQ(texel(second, 47, y), pixelCode(299, y));
    }

    ASSERT_EQ(t->skins.size(), 1u);
    auto* mosaic = dynamic_cast<MosaicSkin*>(t->skins[0]);
    ASSERT_NE(mosaic, nullptr);
    // MosaicSkin reports the class record of Skin, so code that goes by class sees an ordinary
    // skin; the dynamic_cast above is what tells them apart here.
    EXPECT_EQ(mosaic->getClass(), Skin::staticClass());
    EXPECT_EQ(mosaic->columns, 2);
    EXPECT_EQ(mosaic->rows, 1);
    EXPECT_EQ(mosaic->tileCount, 2);
    // The mosaic keeps the size from the skin file, and the widths of its tiles, 254 and 46, must
    // add up to that 300.
    EXPECT_FLOAT_EQ(mosaic->width, 300);
    EXPECT_FLOAT_EQ(mosaic->height, 200);
    ASSERT_EQ(mosaic->tiles.size(), 2u);
    EXPECT_EQ(mosaic->tiles[0]->pTexture, first);
    EXPECT_EQ(mosaic->tiles[1]->pTexture, second);
    EXPECT_FLOAT_EQ(mosaic->tiles[0]->width, 254);
    EXPECT_FLOAT_EQ(mosaic->tiles[1]->width, 46);
    // The tile rectangles leave out the border texels: 1 to 255 is 254 wide, and 1 to 47 is 46
    // wide.
    EXPECT_EQ(mosaic->tiles[0]->pixelRect.left, 1);
    EXPECT_EQ(mosaic->tiles[0]->pixelRect.right, 255);
    EXPECT_EQ(mosaic->tiles[1]->pixelRect.left, 1);
    EXPECT_EQ(mosaic->tiles[1]->pixelRect.right, 47);
    // The tiles belong to their sub-textures, after each one's own full skin.
    ASSERT_EQ(first->skins.size(), 2u);
    EXPECT_EQ(first->skins[1], mosaic->tiles[0]);
    EXPECT_EQ(second->skins[1], mosaic->tiles[1]);
}

TEST_F(SmallDeviceTextureTest, SkinOverACornerTakesTilesOfFourSubTextures) {
    mount({{"gfx/big.tga", test::tgaFile(300, 300)},
           {"gfx/big.tga.ini", test::textFile("[Skin 0]\nleft=250\ntop=250\nwidth=20\nheight=20\norigin_adjust_x=1\n"
                                              "[Skin 1]\nleft=0\ntop=0\nwidth=10\nheight=10\n")}});
    Texture* t = load("gfx/big.tga");
    EXPECT_EQ(logMessages("Texture::buildMosaic").front(), "Mosaic axis: X Y");
    ASSERT_EQ(t->subTextures->count(), 4u);
    // The list of sub-textures runs row by row: top-left, top-right, bottom-left, bottom-right.
    // The tile checks below rely on that order.
    std::vector<Texture*> parts;
    for (BasicLink* p = t->subTextures->firstChild; p; p = p->next)
        parts.push_back(dynamic_cast<Texture*>(p));
    // The bottom-right sub-texture starts one pixel before its cut, at (253, 253).
    EXPECT_EQ(texel(parts[3], 0, 0), pixelCode(253, 253));
    // The image's last column and row repeated past the copy; the corner stays.
    EXPECT_EQ(texel(parts[3], 47, 46), pixelCode(299, 299));
    EXPECT_EQ(texel(parts[3], 46, 47), pixelCode(299, 299));
    // Texels (47, 46) and (46, 47) repeat the last pixel to the right and downwards, but the
    // diagonal texel is written by neither step and stays zero.
    EXPECT_EQ(texel(parts[3], 47, 47), UColor(0));

    auto* corner = dynamic_cast<MosaicSkin*>(t->skins.at(0));
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->columns, 2);
    EXPECT_EQ(corner->rows, 2);
    ASSERT_EQ(corner->tiles.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(corner->tiles[i]->pTexture, parts[i]) << i;
    // The cut lies at pixel 254, and the skin spans 250 to 270 on both axes. That leaves 4 pixels
    // before the cut and 16 after it, so tile 1 is 16 wide and tile 2 is 16 high.
    EXPECT_FLOAT_EQ(corner->tiles[0]->width, 4);
    EXPECT_FLOAT_EQ(corner->tiles[1]->width, 16);
    EXPECT_FLOAT_EQ(corner->tiles[2]->height, 16);
    // Pixel 250 sits at texel 251 because of the border, and pixel 254, the first one past the
    // cut, sits at texel 1 of its own sub-texture.
    EXPECT_EQ(corner->tiles[0]->pixelRect.left, 251);
    EXPECT_EQ(corner->tiles[3]->pixelRect.top, 1);
    EXPECT_FLOAT_EQ(corner->width, 20);
    EXPECT_FLOAT_EQ(corner->height, 20);
    EXPECT_EQ(corner->origin, D3DXVECTOR3(-1, 0, 0)); // the file's origin survives

    // A skin that fits inside one sub-texture is still a MosaicSkin, with a single tile, since the
    // texture as a whole is cut.
    auto* inside = dynamic_cast<MosaicSkin*>(t->skins.at(1));
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->tileCount, 1);
    EXPECT_EQ(inside->tiles[0]->pTexture, parts[0]);
    EXPECT_EQ(inside->tiles[0]->pixelRect.left, 1); // past the border texel
    EXPECT_EQ(inside->tiles[0]->pixelRect.top, 1);
}

TEST_F(SmallDeviceTextureTest, HalvingToFitKeepsTheSkinsInImageUnits) {
    mount({{"gfx/wide.tga", test::tgaFile(300, 200, [](int, int) { return UColor(0xFF408020); })},
           {"gfx/wide.tga.ini", test::textFile("[Skin 0]\nleft=0\ntop=0\nwidth=300\nheight=200\n")}});
    Texture* t = load("gfx/wide.tga", TEXTURE_HALVE_TO_FIT);
    // The flag trades detail for a single texture: the same file without it becomes a mosaic of
    // two. Coordinates count image units, real size times scale, 256 x 2 = 512, so a skin 300
    // units wide covers 300 / 512 of the texture, which is the 150 texels of the halved image.
    EXPECT_EQ(t->scaleFactor, 2);
    EXPECT_EQ(t->realWidth, 256);
    EXPECT_EQ(t->coordWidth, 512);
    EXPECT_EQ(t->coordHeight, 512);
    EXPECT_EQ(t->subTextures->count(), 0u);
    ASSERT_EQ(t->skins.size(), 1u);
    Quad* q = quadAt(t, 0);
    ASSERT_NE(q, nullptr);
    EXPECT_FLOAT_EQ(q->width, 300);
    EXPECT_FLOAT_EQ(q->height, 200);
    // The halved image, 150 x 100, in the corner (halving takes a quarter of each
    // value before the sum: alpha 255 becomes 252).
    EXPECT_EQ(texel(t, 149, 99), UColor(0xFC408020));
    // The halved image ends at column 149; the texels beyond it are zero. The colour values 0x40,
    // 0x80 and 0x20 divide evenly by 4, so they come through the averaging unchanged, unlike
    // alpha.
    EXPECT_EQ(texel(t, 150, 0), UColor(0));
}

TEST_F(Simulated256TextureTest, SimulationSetsTheTextureSize) {
    struct Case {
        int width, height, flags;
        int32_t realWidth, realHeight;
    };
    // Under the simulation small images are raised to 256 x 256. TEXTURE_ALLOW_512 lets a side
    // grow to 512 when the image needs it: 400 becomes 512, while 100 and 40 stay at 256 even with
    // the flag.
    const Case cases[] = {
        {64, 64, 0, 256, 256},
        {100, 40, TEXTURE_ALLOW_512, 256, 256},
        {400, 100, TEXTURE_ALLOW_512, 512, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // The width makes the file name, so the archives mounted in turn hold different names and
        // no pass can pick up the image of an earlier one.
        const std::string name = format("gfx/s%d.tga", c.width);
        mount({{name, test::tgaFile(c.width, c.height)}});
        Texture* t = load(name, c.flags);
        EXPECT_EQ(t->realWidth, c.realWidth);
        EXPECT_EQ(t->realHeight, c.realHeight);
        EXPECT_EQ(t->subTextures->count(), 0u);
        ASSERT_EQ(t->skins.size(), 1u);
        // Skins keep the size of the image, whatever size the simulation forces on the texture.
        EXPECT_FLOAT_EQ(t->skins[0]->width, float(c.width));
        EXPECT_FLOAT_EQ(t->skins[0]->height, float(c.height));
    }
}

// A 512-wide texture under the simulation cuts by the 256 texels its sub-textures get.
TEST_F(Simulated256TextureTest, MosaicOfAWideTextureCutsBySubTextureSize) {
    mount({{"gfx/pano.tga", test::tgaFile(600, 100)}});
    Texture* t = load("gfx/pano.tga", TEXTURE_ALLOW_512);
    // Even 512 texels cannot hold 600 columns. The parts are cut by 254, the usable width of a
    // 256-texel sub-texture: 254 + 254 + 92 = 600 makes three. Cutting by the parent's 512 would
    // give two.
    EXPECT_EQ(t->realWidth, 512);
    ASSERT_EQ(t->subTextures->count(), 3u);
    for (BasicLink* p = t->subTextures->firstChild; p; p = p->next)
        EXPECT_EQ(static_cast<Texture*>(p)->realWidth, 256);
    auto* mosaic = dynamic_cast<MosaicSkin*>(t->skins.at(0));
    ASSERT_NE(mosaic, nullptr);
    EXPECT_EQ(mosaic->columns, 3);
    EXPECT_FLOAT_EQ(mosaic->width, 600);
    auto* last = static_cast<Texture*>(t->subTextures->lastChild);
    // The third part begins at pixel 2 x 254 = 508, after its border texel. Its 92 columns end at
    // texel 92 with pixel 599.
    EXPECT_EQ(texel(last, 1, 0), pixelCode(508, 0));
    EXPECT_EQ(texel(last, 92, 99), pixelCode(599, 99));
}

TEST_F(TextureTest, EmptyTextureHasOneSkinOverTheRequestedSize) {
    // A texture made from a size alone reads no file but follows the same rules as a loaded one:
    // sides raised to powers of two, 100 to 128 and 30 to 32, and one skin over the requested
    // part.
    Texture* t = empty(100, 30);
    EXPECT_EQ(t->requestedWidth, 100);
    EXPECT_EQ(t->realWidth, 128);
    EXPECT_EQ(t->realHeight, 32);
    EXPECT_EQ(t->subTextures->parent, t);
    ASSERT_EQ(t->skins.size(), 1u);
    Quad* q = quadAt(t, 0);
    ASSERT_NE(q, nullptr);
    EXPECT_FLOAT_EQ(q->width, 100);
    EXPECT_FLOAT_EQ(q->height, 30);
    EXPECT_FLOAT_EQ(q->uRight, 100.0f / 128);
    EXPECT_FLOAT_EQ(q->vBottom, 30.0f / 32);
}

TEST_F(TextureTest, ClearFillsTheRectangleWithZeroOrTheColourMask) {
    mount({{"gfx/c.tga", test::tgaFile(16, 16)}});
    Texture* t = load("gfx/c.tga");
    // Covers x from 2 to 7 and y from 3 to 5, as right and bottom are exclusive. The three texels
    // checked after the clear lie one step outside on the right, below and on the left, and must
    // keep the image.
    const PixelRect r{2, 3, 6, 8}; // left, top, bottom, right
    t->clear(&r, true);
    // With true the fill is white with zero alpha; with false it is zero in all four channels.
    EXPECT_EQ(texel(t, 2, 3), UColor(0x00FFFFFF));
    EXPECT_EQ(texel(t, 7, 5), UColor(0x00FFFFFF));
    EXPECT_EQ(texel(t, 8, 5), pixelCode(8, 5));
    EXPECT_EQ(texel(t, 2, 6), pixelCode(2, 6));
    EXPECT_EQ(texel(t, 1, 3), pixelCode(1, 3));

    // A null rectangle means the whole texture.
    t->clear(nullptr, false);
    for (auto [x, y] : {std::pair{0, 0}, {15, 15}, {4, 4}})
        EXPECT_EQ(texel(t, x, y), UColor(0));

    // A rectangle reaching past the texture clears what lies inside it.
    t->clear(nullptr, true);
    // The texture was filled with the mask colour just before, so a texel turned to zero can be
    // told from an untouched one. The rectangle runs from 12 to 40 on a side of 16, and the part
    // from 12 to 15 is cleared.
    const PixelRect past{12, 12, 40, 40};
    t->clear(&past, false);
    EXPECT_EQ(texel(t, 15, 15), UColor(0));
    EXPECT_EQ(texel(t, 11, 15), UColor(0x00FFFFFF));
}

TEST_F(TextureTest, BindCountsATextureOncePerFrame) {
    mount({{"gfx/b.tga", test::tgaFile(100, 50)}});
    Texture* t = load("gfx/b.tga");
    // The spy goes in after the load, so the calls that created and filled the texture are not
    // among those counted.
    spyOnDevice();
    root.root->frameCount = 7;
    root.root->texturesUsed = 0;
    root.root->texelsUsed = 0;
    t->bind();
    // The second bind in a frame still sets the texture on the device, hence two SetTexture calls,
    // but adds nothing to the counters.
    t->bind();
    EXPECT_EQ(root.root->texturesUsed, 1);
    // Counts the texels of the real 128 x 64 texture, 8192, not the 5000 pixels of the image.
    EXPECT_EQ(root.root->texelsUsed, 128 * 64);
    EXPECT_EQ(t->lastBoundFrame, 7);
    int sets = 0;
    for (const std::string& call : spy->calls)
        sets += call == "SetTexture(0,texture)";
    EXPECT_EQ(sets, 2);
    // A new frame number makes the same texture count again: lastBoundFrame holds 7, which no
    // longer matches.
    root.root->frameCount = 8;
    t->bind();
    EXPECT_EQ(root.root->texturesUsed, 2);
}

TEST_F(TextureTest, CopiesOutsideTheTextureOrImageAreFatal) {
    mount({{"gfx/s.tga", test::tgaFile(8, 8)}});
    Texture* t = load("gfx/s.tga");
    MemoryImageFile image(4, 4);
    // The null source rectangle stands for the whole 4 x 4 image, so the copy would end at 6 + 4 =
    // 10, past the texture's side of 8.
    const PixelPoint corner{6, 6};
    EXPECT_EXIT(t->copyImageData(image, nullptr, &corner), ::testing::ExitedWithCode(255),
                "Statement: destPoint->x\\+sourceRect->width\\(\\)<=realWidth && "
                "destPoint->y\\+sourceRect->height\\(\\)<=realHeight\n Function: Texture::copyImageData");
    // Here the source is at fault: right and bottom are 6 in an image of 4. The death tests run
    // the call in a child process, so the texture in this process stays usable for the next check.
    const PixelRect pastImage{2, 2, 6, 6};
    EXPECT_EXIT(t->copyImageData(image, &pastImage, nullptr), ::testing::ExitedWithCode(255),
                "Statement: the rectangle lies inside the image");
    // Set last, as the two checks above rely on scale 1. The scale is forced by hand on an
    // otherwise normal texture to reach the rule that a copy of part of an image needs scale 1.
    t->scaleFactor = 2;
    const PixelRect part{0, 0, 2, 2};
    EXPECT_EXIT(t->copyImageData(image, &part, nullptr), ::testing::ExitedWithCode(255),
                "Statement: scaleFactor==1\n Function: Texture::copyImageData");
}

// A device call to make fail, by the name the null backend knows it under, and the statement the
// fatal message must then quote.
struct DeviceFailure {
    const char* name;
    const char* call;
    const char* statement; // regex
};

class TextureDeviceFailureTest : public test::TextureFixture, public ::testing::WithParamInterface<DeviceFailure> {};

TEST_P(TextureDeviceFailureTest, FailedDeviceCallIsFatalWithItsStatement) {
    const DeviceFailure& c = GetParam();
    mount({{"gfx/f.tga", test::tgaFile(8, 8)}});
    // The failure is set inside the block, which runs in the child process, so the device of the
    // test itself keeps working for TearDown. The block goes through creating, filling and
    // clearing the texture; whichever step makes the failing call ends the process, and the Lock
    // row gets as far as clear.
    EXPECT_EXIT(
        {
            plat::null::setCallResult(c.call, D3DERR_OUTOFVIDEOMEMORY);
            Texture t("gfx/f.tga", 0);
            t.clear(nullptr, false);
        },
        ::testing::ExitedWithCode(255), std::string("Error: D3DERR_OUTOFVIDEOMEMORY.*\n Statement: ") + c.statement);
}

// The statements are regular expressions, so the brackets and stars of the quoted source text are
// escaped. The wording is compared literally: rewording one of these calls in Texture changes its
// message and needs the row here changed too.
INSTANTIATE_TEST_SUITE_P(
    Table, TextureDeviceFailureTest,
    ::testing::Values(
        DeviceFailure{"Create", "CreateTexture",
                      "D3DXCreateTexture\\( qel->pQelGraphics->dxDevice, realWidth, realHeight, 1, 0, "
                      "D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &dxTexture \\)\n Function: Texture::createEmptyTexture"},
        DeviceFailure{"Surface", "GetSurfaceLevel", "dxTexture->GetSurfaceLevel\\(0,&pSurfaceLevel\\)"},
        DeviceFailure{"Load", "D3DXLoadSurfaceFromMemory",
                      "D3DXLoadSurfaceFromMemory\\( pSurfaceLevel, NULL, &destRectDX, sourceData->pImageData, "
                      "D3DFMT_A8R8G8B8, sourceData->width\\*sizeof\\(UColor\\), NULL, &sourceRectDX, "
                      "D3DX_FILTER_NONE, 0 \\)"},
        DeviceFailure{"Lock", "LockRect", "dxTexture->LockRect\\(0,&locked,&rDX,D3DLOCK_DISCARD\\)\n Function: "
                                          "Texture::clear"}),
    [](const auto& info) { return std::string(info.param.name); });

// Damaged skin files are refused, naming the file, before any skin is drawn.
struct BadSkinFile {
    const char* name;
    // A std::string, unlike the other fields, because one case builds its text at run time with
    // manySections.
    std::string ini;
    const char* message; // regex
};

class BadSkinFileTest : public test::TextureFixture, public ::testing::WithParamInterface<BadSkinFile> {};

TEST_P(BadSkinFileTest, IsFatalNamingTheFile) {
    const BadSkinFile& c = GetParam();
    // The image is 32 x 16 in all cases; the rows that reach past an edge count on these sides.
    mount({{"gfx/bad.tga", test::tgaFile(32, 16)}, {"gfx/bad.tga.ini", test::textFile(c.ini)}});
    // The load runs in the child process and ends there, so no half-built texture enters the
    // fixture's list in this one.
    EXPECT_EXIT(load("gfx/bad.tga"), ::testing::ExitedWithCode(255), c.message);
}

// Makes n sections numbered from 0, each a valid 1 x 1 rectangle, so the number of sections is the
// one thing left to refuse.
std::string manySections(int n) {
    std::string ini;
    for (int i = 0; i < n; ++i)
        ini += format("[Skin %d]\nleft=0\ntop=0\nwidth=1\nheight=1\n", i);
    return ini;
}

// Sections are counted first and then looked up as "Skin i": with [Frame] as the third, the search
// for "Skin 2" finds no 'left'. Left 1 plus width 2147483647 does not fit in 32 signed bits and is
// refused as a bad rectangle. Against the 32 x 16 image, 30 + 10 = 40 passes the right edge and 8
// + 9 = 17 the bottom. A lone section without keys counts as no skins at all.
INSTANTIATE_TEST_SUITE_P(
    Table, BadSkinFileTest,
    ::testing::Values(
        BadSkinFile{"MissingKey", "[Skin 0]\nleft=0\ntop=0\nwidth=4\n",
                    "Key 'height' could not be found in section 'Skin 0' of skin file 'gfx/bad.tga.ini'"},
        BadSkinFile{"SectionNotNamedForItsIndex",
                    "[Skin 0]\nleft=0\ntop=0\nwidth=4\nheight=4\n[Skin 1]\nleft=4\ntop=0\nwidth=4\nheight=4\n"
                    "[Frame]\nleft=8\ntop=0\nwidth=4\nheight=4\n",
                    "Key 'left' could not be found in section 'Skin 2' of skin file 'gfx/bad.tga.ini'"},
        BadSkinFile{"NegativeLeft", "[Skin 0]\nleft=-1\ntop=0\nwidth=4\nheight=4\n",
                    "Section 'Skin 0' of skin file 'gfx/bad.tga.ini' holds a bad rectangle \\(left -1, top 0, "
                    "width 4, height 4\\)"},
        BadSkinFile{"NegativeHeight", "[Skin 0]\nleft=0\ntop=0\nwidth=4\nheight=-4\n", "holds a bad rectangle"},
        BadSkinFile{"ZeroWidth", "[Skin 0]\nleft=0\ntop=0\nwidth=0\nheight=4\n", "holds a bad rectangle"},
        BadSkinFile{"OverflowingEdge", "[Skin 0]\nleft=1\ntop=0\nwidth=2147483647\nheight=4\n",
                    "holds a bad rectangle"},
        BadSkinFile{"PastTheRight", "[Skin 0]\nleft=0\ntop=0\nwidth=4\nheight=4\n[Skin 1]\nleft=30\ntop=0\n"
                                    "width=10\nheight=4\n",
                    "Section 'Skin 1' of skin file 'gfx/bad.tga.ini' reaches outside the image of 32x16"},
        BadSkinFile{"PastTheBottom", "[Skin 0]\nleft=0\ntop=8\nwidth=4\nheight=9\n", "reaches outside the image"},
        BadSkinFile{"NoSections", "[Skin 0]\n", "Skin file 'gfx/bad.tga.ini' lists no skins"},
        BadSkinFile{"TooManySections", manySections(4097),
                    "Skin file 'gfx/bad.tga.ini' lists 4097 skins, more than 4096"}),
    [](const auto& info) { return std::string(info.param.name); });

// In a mosaic a skin past the image would need a sub-texture that does not exist.
TEST_F(SmallDeviceTextureTest, MosaicSkinPastTheImageIsFatal) {
    // The skin would end at 290 + 20 = 310, past the image's 300 columns, although the second
    // sub-texture has texels to spare there. The check goes by the image, not by the texture.
    mount({{"gfx/wide.tga", test::tgaFile(300, 20)},
           {"gfx/wide.tga.ini", test::textFile("[Skin 0]\nleft=290\ntop=0\nwidth=20\nheight=20\n")}});
    EXPECT_EXIT(load("gfx/wide.tga"), ::testing::ExitedWithCode(255),
                "Section 'Skin 0' of skin file 'gfx/wide.tga.ini' reaches outside the image of 300x20");
}

} // namespace
