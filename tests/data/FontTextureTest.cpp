// The data tool's font textures as the game reads them: each texture is drawn, written
// as its TGA and skin file into an archive, loaded as a Texture and given to a FontQuad
// the way the loader builds the five fonts; then the glyphs, their heights, the
// accent marks, the icons and the colours are checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Canvas.h"
#include "Manifest.h"
#include "SkinFile.h"
#include "engine/media/FontQuad.h"
#include "engine/media/Quad.h"
#include "media/TextureFixture.h"

namespace {

using datagen::Manifest;
using datagen::TextureSpec;

// A font as the loader builds it.
struct FontCase {
    // Also becomes the suffix of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    // In code order: each texture continues at the code where the one before it stopped.
    std::vector<std::string> textures;
    int defaultWidth;
    int spacing;
    // Accent offsets in pixel rows, for capitals and for small letters. The accent test derives
    // from them where a letter's ink may start.
    int accentUpper;
    int accentLower;
    // Here this only decides whether the first texture starts at code 0; the accent test calls
    // setupComposites() itself.
    bool composites;
    // Both limits are inclusive.
    int minLineHeight;
    int maxLineHeight;
};

// Kept apart from the others because it has no composites and no glyphs up to the space, so the
// parameterised tests would fail on it.
const FontCase kTiny{"Tiny", {"fontTinyTex"}, 3, 1, 0, 0, false, 8, 10};
const FontCase kBigFonts[] = {
    {"Small", {"fontSmallTex"}, 3, 1, 2, 4, true, 12, 14},
    {"SmallOutline", {"fontSmallOutlineTex"}, 3, -1, 3, 5, true, 14, 16},
    {"Medium", {"fontMediumTex"}, 6, 0, 3, 5, true, 18, 21},
    {"Large", {"fontLargeTex1", "fontLargeTex2", "fontLargeTex3"}, 16, 1, 5, 11, true, 34, 38},
};

// The accents the composites put over their base letters, and the cedilla.
constexpr uint16_t kAccents[] = {0x60, 0xB4, 0x88, 0x98, 0xA8, 0xB0};
// Not in kAccents because it keeps the full cell height, while those marks are cropped to their
// ink.
constexpr uint16_t kCedilla = 0xB8;
constexpr int kCompositeCount = 54;

const Manifest& fontManifest() {
    // Built on first use and then shared by every test in the process, so references into it stay
    // valid and nothing may change it.
    static const Manifest manifest = [] {
        Manifest m;
        datagen::addFontTextures(m);
        return m;
    }();
    return manifest;
}

const TextureSpec& spec(const std::string& name) {
    // Only a texture's first name is compared. An unknown name fails the test but still returns
    // the first texture, so the caller holds a valid reference.
    for (const TextureSpec& t : fontManifest().textures)
        if (t.names.front() == name)
            return t;
    ADD_FAILURE() << "no texture " << name;
    return fontManifest().textures.front();
}

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Every font image and skin file, drawn once.
const std::vector<WadFile>& fontFiles() {
    static const std::vector<WadFile> files = [] {
        std::vector<WadFile> out;
        // Each texture adds its image and then its skin file, so texture i owns entries 2 * i and
        // 2 * i + 1. The comparison of repeated drawings relies on this order.
        for (const TextureSpec& t : fontManifest().textures) {
            datagen::Canvas canvas(t.width, t.height);
            t.draw(canvas, t);
            out.push_back({t.path, canvas.toTga()});
            out.push_back({t.path + ".ini", bytesOf(datagen::skinFileText(t.frames))});
        }
        return out;
    }();
    return files;
}

class FontTextureTest : public test::TextureFixture {
protected:
    static constexpr int kVisible = 32; // alpha of ink that shows
    void SetUp() override {
        TextureFixture::SetUp();
        // The base set-up has to come first, since mounting needs the fixture ready.
        mount(fontFiles());
    }
    void TearDown() override {
        // The font refers to textures loaded through the fixture, so it goes before the fixture is
        // taken down.
        font.reset();
        TextureFixture::TearDown();
    }

    // The font with its textures, before its composites.
    FontQuad& load(const FontCase& c) {
        // Replaces the font of an earlier call, so references from that call no longer hold.
        font = std::make_unique<FontQuad>();
        font->defaultWidth = c.defaultWidth;
        font->spacing = c.spacing;
        font->accentOffsetUpper = c.accentUpper;
        font->accentOffsetLower = c.accentLower;
        for (size_t i = 0; i < c.textures.size(); ++i) {
            const TextureSpec& t = spec(c.textures[i]);
            // A font with composites has glyphs from code 0: fontLargeTex1 starts there, and the
            // other two large textures continue after it. The tiny font continues from a new
            // font's own starting code, which is the exclamation mark.
            const bool fromZero = c.composites && i == 0;
            // The call is qualified because this class's load() hides the fixture's.
            font->addSourceTexture(TextureFixture::load(t.path, t.flags),
                                   fromZero ? uint16_t(0) : FontQuad::CONTINUE_CODES);
        }
        return *font;
    }

    // Null for a code without a glyph, such as the space. load() must have run first, because
    // there is no font before it.
    Quad* glyph(uint16_t code) const { return font->symbolData[code].pQuad; }

    // Pixel (x, y) of a glyph as the device holds it.
    static UColor pixel(const Quad* q, int x, int y) {
        // Moves glyph coordinates to the glyph's place in the texture. A point outside the
        // rectangle would read a neighbouring glyph, so callers stay within its width and height.
        return texel(q->pTexture, q->pixelRect.left + x, q->pixelRect.top + y);
    }
    static int alpha(const Quad* q, int x, int y) { return int(pixel(q, x, y) >> 24); }

    // Whether a row (or a column) of the glyph has ink above `threshold`.
    static bool rowInked(const Quad* q, int y, int threshold = kVisible) {
        // The comparison is strict, so a threshold of 0 accepts the faintest ink and the default
        // needs an alpha of at least 33.
        for (int x = 0; x < q->pixelRect.width(); ++x)
            if (alpha(q, x, y) > threshold)
                return true;
        return false;
    }
    static bool columnInked(const Quad* q, int x, int threshold = kVisible) {
        for (int y = 0; y < q->pixelRect.height(); ++y)
            if (alpha(q, x, y) > threshold)
                return true;
        return false;
    }
    static int firstInkedRow(const Quad* q) {
        for (int y = 0; y < q->pixelRect.height(); ++y)
            if (rowInked(q, y))
                return y;
        // A glyph without visible ink gives its height, one past the last row, so the upper limits
        // in the tests also catch blank glyphs.
        return q->pixelRect.height();
    }

    std::unique_ptr<FontQuad> font;
};

// GoogleTest finds this by argument type and prints the font's name in place of the struct's raw
// bytes.
void PrintTo(const FontCase& c, std::ostream* out) { *out << c.name; }

struct CaseName {
    std::string operator()(const ::testing::TestParamInfo<FontCase>& info) const { return info.param.name; }
};

class BigFontTest : public FontTextureTest, public ::testing::WithParamInterface<FontCase> {};
INSTANTIATE_TEST_SUITE_P(Fonts, BigFontTest, ::testing::ValuesIn(kBigFonts), CaseName());

TEST_P(BigFontTest, EveryCodeButTheSpaceHasAGlyphBeforeTheComposites) {
    FontQuad& f = load(GetParam());
    // One past the last code: the textures together must use up exactly 256 codes.
    EXPECT_EQ(f.nextSymbolToLoad, 0x100);
    EXPECT_EQ(glyph(0x20), nullptr);
    for (int code = 1; code <= 0xFF; ++code)
        EXPECT_TRUE(code == 0x20 || glyph(uint16_t(code)) != nullptr) << "code " << code;
}

TEST_P(BigFontTest, GlyphsShareOneCellHeight) {
    const FontCase& c = GetParam();
    FontQuad& f = load(c);
    EXPECT_GE(f.lineHeight, c.minLineHeight);
    EXPECT_LE(f.lineHeight, c.maxLineHeight);
    // Equal because the ordinary glyphs all fill the whole cell.
    EXPECT_EQ(f.capHeight, f.lineHeight);
    for (int code = 1; code <= 0xFF; ++code) {
        // The cropped marks are the one group allowed a height of its own, and the space has no
        // glyph to measure.
        const bool accent = std::find(std::begin(kAccents), std::end(kAccents), code) != std::end(kAccents);
        if (code != 0x20 && !accent) {
            EXPECT_EQ(int(glyph(uint16_t(code))->height), f.lineHeight) << "code " << code;
        }
    }
}

TEST_P(BigFontTest, AccentsAreCroppedMarksJustAboveTheirLetters) {
    const FontCase& c = GetParam();
    FontQuad& f = load(c);
    for (uint16_t code : kAccents) {
        const Quad* mark = glyph(code);
        const int w = mark->pixelRect.width(), h = mark->pixelRect.height();
        // Limits a mark to less than half a line: with a line height of 13 it may be at most 5
        // rows high.
        EXPECT_LT(h, f.lineHeight / 2) << "accent " << code;
        // Cropped: every edge of the rectangle touches the mark.
        EXPECT_TRUE(rowInked(mark, 0, 0) && rowInked(mark, h - 1, 0)) << "accent " << code;
        EXPECT_TRUE(columnInked(mark, 0, 0) && columnInked(mark, w - 1, 0)) << "accent " << code;
    }
    // Called after the marks themselves were measured. Each code that now has an accent glyph adds
    // one to the count.
    f.setupComposites();
    int composites = 0;
    for (const FontQuad::SymbolData& s : f.symbolData)
        composites += s.pAccentQuad != nullptr;
    EXPECT_EQ(composites, kCompositeCount);

    // The accent ends offset − 1 rows below the top line: the letter's ink starts
    // there or a little lower, so the two neither overlap nor drift apart.
    for (const auto& [base, offset] : {std::pair<uint16_t, int>{'A', c.accentUpper}, {'E', c.accentUpper},
                                       {'O', c.accentUpper}, {'a', c.accentLower}, {'e', c.accentLower},
                                       {0x7F, c.accentLower}}) {
        // For the large font, capitals with offset 5 must start between rows 4 and 8, and small
        // letters with offset 11 between rows 10 and 14.
        const int top = firstInkedRow(glyph(base));
        EXPECT_GE(top, offset - 1) << "letter " << base;
        EXPECT_LE(top, offset + 3) << "letter " << base;
    }
}

TEST_P(BigFontTest, TheCedillaHangsFromTheTopLine) {
    FontQuad& f = load(GetParam());
    const Quad* cedilla = glyph(kCedilla);
    EXPECT_EQ(int(cedilla->height), f.lineHeight);
    // The cell is as high as a letter's but its upper half is empty. Drawn from the same top line,
    // the mark therefore lands at the letter's foot.
    EXPECT_GT(firstInkedRow(cedilla), f.lineHeight / 2);
    EXPECT_LT(cedilla->pixelRect.width(), f.lineHeight / 2);
}

TEST_P(BigFontTest, LettersAndIconsHaveInk) {
    load(GetParam());
    for (int code : std::initializer_list<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 'A', 'g', '0', 0x7F, 0x99}) {
        const Quad* q = glyph(uint16_t(code));
        // The glyph's highest alpha has to reach 192, which rejects blank cells and shapes so thin
        // that antialiasing leaves them faint.
        int strongest = 0;
        for (int y = 0; y < q->pixelRect.height(); ++y)
            for (int x = 0; x < q->pixelRect.width(); ++x)
                strongest = std::max(strongest, alpha(q, x, y));
        EXPECT_GE(strongest, 192) << "code " << code;
    }
}

TEST_P(BigFontTest, InkIsWhiteAndOnlyTheOutlineFontHasADarkRing) {
    const FontCase& c = GetParam();
    load(c);
    const Quad* a = glyph('A');
    int white = 0, dark = 0, other = 0;
    for (int y = 0; y < a->pixelRect.height(); ++y)
        for (int x = 0; x < a->pixelRect.width(); ++x) {
            const UColor p = pixel(a, x, y);
            // Antialiased edge pixels are skipped, so only nearly opaque ones are sorted by
            // colour.
            if ((p >> 24) < 250)
                continue;
            const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
            // The darkest channel decides white and the brightest decides dark, so a tinted pixel
            // such as (255, 255, 0) counts as other.
            const int lo = std::min({r, g, b}), hi = std::max({r, g, b});
            (lo >= 250 ? white : hi <= 60 ? dark : other)++;
        }
    EXPECT_GT(white, 0);
    // The outline font is the one with negative spacing. Its ring must be sizeable, over half as
    // many pixels as the white; blends of white and ring count as other and are left unchecked.
    // The plain fonts may hold nothing but white.
    if (c.spacing < 0) {
        EXPECT_GT(dark, white / 2);
    } else {
        EXPECT_EQ(dark, 0);
        EXPECT_EQ(other, 0);
    }
}

TEST_F(FontTextureTest, TheTinyFontStartsAtTheExclamationMark) {
    FontQuad& f = load(kTiny);
    for (int code = 0; code <= 0x20; ++code)
        EXPECT_EQ(glyph(uint16_t(code)), nullptr) << "code " << code;
    for (int code = 0x21; code <= 0x7E; ++code)
        EXPECT_NE(glyph(uint16_t(code)), nullptr) << "code " << code;
    EXPECT_GE(f.lineHeight, kTiny.minLineHeight);
    EXPECT_LE(f.lineHeight, kTiny.maxLineHeight);
    // The digit must leave at least one empty row above it, and the second check makes sure that
    // it has ink at all.
    EXPECT_GT(firstInkedRow(glyph('8')), 0);
    EXPECT_LT(firstInkedRow(glyph('8')), f.lineHeight);
}

TEST_F(FontTextureTest, TheMediumBarFitsVolumeBarsSevenPixelsApart) {
    // Entry 2 is the medium font, so reordering kBigFonts would change what this test measures.
    load(kBigFonts[2]);
    // At a step of seven pixels, a width of six leaves at least one free column between bars.
    EXPECT_LE(glyph('|')->pixelRect.width(), 6);
}

TEST(FontTextureFilesTest, TexturesAreNamedAndSizedAsTheLoaderLoadsThem) {
    struct Expected {
        const char* name;
        const char* path;
        int flags;
    };
    const Expected expected[] = {
        {"fontTinyTex", "gfx/font/font-tiny.tga", 10},
        {"fontSmallTex", "gfx/font/font-small.tga", 10},
        {"fontSmallOutlineTex", "gfx/font/font-small-outline.tga", 10},
        {"fontMediumTex", "gfx/font/font-medium.tga", 10},
        {"fontLargeTex1", "gfx/font/font-large-1.tga", 2},
        {"fontLargeTex2", "gfx/font/font-large-2.tga", 2},
        {"fontLargeTex3", "gfx/font/font-large-3.tga", 2},
    };
    // The entries are compared by index, so the order of the table counts, and a different number
    // of textures has to stop the test here.
    ASSERT_EQ(fontManifest().textures.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const TextureSpec& t = fontManifest().textures[i];
        EXPECT_EQ(t.names, std::vector<std::string>{expected[i].name});
        EXPECT_EQ(t.path, expected[i].path);
        EXPECT_EQ(t.flags, expected[i].flags);
        for (int side : {t.width, t.height}) {
            EXPECT_LE(side, 1024) << t.path;
            // A power of two shares no bit with the number below it: 256 & 255 is 0, while 96 & 95
            // is 64.
            EXPECT_EQ(side & (side - 1), 0) << t.path;
        }
        for (const datagen::Frame& f : t.frames) {
            // A frame may end exactly on the right or bottom edge, since left + width is one past
            // its last column.
            EXPECT_TRUE(f.left >= 0 && f.top >= 0 && f.left + f.width <= t.width && f.top + f.height <= t.height)
                << t.path;
        }
    }
    // Skins of the large font: codes 0 to 255 over the three textures.
    EXPECT_EQ(spec("fontLargeTex1").frames.size() + spec("fontLargeTex2").frames.size() +
                  spec("fontLargeTex3").frames.size(),
              256u);
}

TEST(FontTextureFilesTest, TheSameSourcesGiveTheSameImages) {
    // A second manifest is built and drawn from scratch and compared with the shared one, so
    // anything that varies between runs of the drawing code within one process shows up as a
    // difference.
    Manifest again;
    datagen::addFontTextures(again);
    ASSERT_EQ(again.textures.size(), fontManifest().textures.size());
    for (size_t i = 0; i < again.textures.size(); ++i) {
        const TextureSpec& t = again.textures[i];
        datagen::Canvas canvas(t.width, t.height);
        t.draw(canvas, t);
        EXPECT_EQ(canvas.toTga(), fontFiles()[2 * i].bytes) << t.path;
        EXPECT_EQ(datagen::skinFileText(t.frames), std::string(fontFiles()[2 * i + 1].bytes.begin(),
                                                                fontFiles()[2 * i + 1].bytes.end()));
    }
}

} // namespace
