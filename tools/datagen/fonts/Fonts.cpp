// The seven bitmap-font textures: the tiny debug font from '!', and the small,
// small outlined, medium and large interface fonts from code 0 (the large one over
// three textures). Codes are Windows-1252; the game composes the accented Latin
// letters from a base letter and an accent glyph, so those codes show the base letter
// and the accents are tightly cropped marks.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../Canvas.h"
#include "../Manifest.h"
#include "CodePageFonts.h"
#include "FontAtlas.h"
#include "FontRaster.h"
#include "FontSymbols.h"
#include "engine/core/TextEncoding.h"

namespace datagen {

namespace {

using namespace fonts;

constexpr int kCodes = 256;
constexpr uint16_t kSpace = 0x20;
constexpr uint16_t kDotlessI = 0x7F;

// The base letter of each letter the game composes with an accent.
struct Composite {
    uint16_t code;
    uint16_t base;
};
constexpr Composite kComposites[] = {
    {0xC0, 'A'}, {0xC1, 'A'}, {0xC2, 'A'}, {0xC3, 'A'}, {0xC4, 'A'}, {0xC5, 'A'}, {0xC7, 'C'},
    {0xC8, 'E'}, {0xC9, 'E'}, {0xCA, 'E'}, {0xCB, 'E'}, {0xCC, 'I'}, {0xCD, 'I'}, {0xCE, 'I'},
    {0xCF, 'I'}, {0xD1, 'N'}, {0xD2, 'O'}, {0xD3, 'O'}, {0xD4, 'O'}, {0xD5, 'O'}, {0xD6, 'O'},
    {0xD9, 'U'}, {0xDA, 'U'}, {0xDB, 'U'}, {0xDC, 'U'}, {0xDD, 'Y'}, {0x9F, 'Y'}, {0xE0, 'a'},
    {0xE1, 'a'}, {0xE2, 'a'}, {0xE3, 'a'}, {0xE4, 'a'}, {0xE5, 'a'}, {0xE7, 'c'}, {0xE8, 'e'},
    {0xE9, 'e'}, {0xEA, 'e'}, {0xEB, 'e'}, {0xEC, kDotlessI}, {0xED, kDotlessI}, {0xEE, kDotlessI},
    {0xEF, kDotlessI}, {0xF1, 'n'}, {0xF2, 'o'}, {0xF3, 'o'}, {0xF4, 'o'}, {0xF5, 'o'}, {0xF6, 'o'},
    {0xF9, 'u'}, {0xFA, 'u'}, {0xFB, 'u'}, {0xFC, 'u'}, {0xFD, 'y'}, {0xFF, 'y'}};

// The accent marks the composites put over their base, as cropped marks; the ring is
// the spacing ring above rather than the larger degree sign.
struct Accent {
    uint16_t code;
    uint32_t codepoint;
};
constexpr Accent kAccents[] = {{0x60, 0x60},   {0xB4, 0xB4},   {0x88, 0x02C6}, {0x98, 0x02DC},
                               {0xA8, 0xA8},   {0xB0, 0x02DA}};
// The cedilla hangs from the top line, so it keeps the full cell height.
constexpr uint16_t kCedilla = 0xB8;

constexpr int kPlaceholderKey = -1;

// The Unicode character of a Windows-1252 code, or 0 when there is none.
uint32_t unicodeOf(uint16_t code) {
    if (code == kDotlessI)
        return 0x0131;
    if (code >= 0x80 && code < 0xA0)
        return textcode::kCp1252High[code - 0x80];
    if (code > kSpace && code < kCodes)
        return code;
    return 0;
}

struct FontDesign {
    std::vector<std::string> names; // one resource per texture
    std::vector<std::string> paths;
    int flags;
    std::string face;
    int pixelSize;
    int capTop;       // first row of the capitals' ink, outline included
    int extraAdvance; // what the game adds to each glyph's width
    bool outline;
    bool composites; // the game composes the accented letters
    std::vector<uint16_t> textureStarts; // first code of each texture
};

// Base of code's composite, or the code itself.
uint16_t shownLetter(uint16_t code, bool composites) {
    if (composites)
        for (const Composite& c : kComposites)
            if (c.code == code)
                return c.base;
    return code;
}

CellMetrics metricsOf(const FontDesign& design, const FaceRaster& face) {
    CellMetrics m;
    m.pad = design.outline ? 1 : 0;
    m.capHeight = face.capHeight();
    m.baseline = design.capTop + m.pad + m.capHeight;
    m.extraAdvance = design.extraAdvance;
    int descent = 0;
    for (int code = design.textureStarts.front(); code < kCodes; ++code)
        if (const uint32_t u = unicodeOf(shownLetter(uint16_t(code), design.composites))) {
            const FaceRaster::Ink ink = face.render(u);
            descent = std::max(descent, ink.rows - ink.top);
        }
    m.height = m.baseline + descent + m.pad;
    return m;
}

// How one code of the font is made; the place of the space (consumed, never drawn),
// code 0 and the codes without a character get the placeholder box.
GlyphPlan planOf(uint16_t code, const FontDesign& design, const std::shared_ptr<FaceRaster>& face,
                 const CellMetrics& m) {
    if (code >= 1 && code <= kSymbolCount)
        return {code, [code, m] { return symbolCell(code, m); }};
    const uint16_t letter = shownLetter(code, design.composites);
    const uint32_t u = unicodeOf(letter);
    if (u == 0)
        return {kPlaceholderKey, [m] { return placeholderCell(m); }};
    if (design.composites) {
        for (const Accent& accent : kAccents)
            if (accent.code == code)
                return {code, [face, m, cp = accent.codepoint] { return croppedCell(*face, cp, m); }};
        if (code == kCedilla)
            return {code, [face, m, u] { return columnCell(*face, u, m); }};
    }
    return {letter, [face, m, u] { return characterCell(*face, u, m); }};
}

// The cells of texture t of the font, packed.
PackedFont packTexture(const FontDesign& design, size_t t, const std::shared_ptr<FaceRaster>& face,
                       const CellMetrics& m) {
    const uint16_t first = design.textureStarts[t];
    const uint16_t end = t + 1 < design.textureStarts.size() ? design.textureStarts[t + 1] : uint16_t(kCodes);
    std::vector<GlyphPlan> plans;
    for (uint16_t code = first; code < end; ++code)
        plans.push_back(planOf(code, design, face, m));
    return packFont(plans);
}

void addFont(Manifest& manifest, const FontDesign& design) {
    const auto face = std::make_shared<FaceRaster>(dejaVuPath(design.face), design.pixelSize);
    const CellMetrics m = metricsOf(design, *face);
    const auto outline = design.outline
                             ? std::make_shared<OutlineColour>(OutlineColour{palette::ink.r, palette::ink.g, palette::ink.b})
                             : nullptr;
    for (size_t t = 0; t < design.names.size(); ++t) {
        const auto packed = std::make_shared<const PackedFont>(packTexture(design, t, face, m));
        TextureSpec spec;
        spec.names = {design.names[t]};
        spec.path = design.paths[t];
        spec.flags = design.flags;
        spec.width = packed->width;
        spec.height = packed->height;
        spec.frames = packed->frames;
        spec.font = true;
        spec.draw = [packed, outline](Canvas& canvas, const TextureSpec&) { paintFont(canvas, *packed, outline.get()); };
        manifest.add(std::move(spec));
    }
}

// Sizes: the accents of the composites end offset − 1 rows below the top line
// (offsets 2/4, 3/5, 3/5, 5/11 for the four big fonts), so the capitals start at
// the upper offset and the faces are large enough for the lower-case letters to
// start below the lower one.
const std::vector<FontDesign>& fontDesigns() {
    static const std::vector<FontDesign> designs = {
        {.names = {"fontTinyTex"},
         .paths = {"gfx/font/font-tiny.tga"},
         .flags = 10,
         .face = "DejaVuSansCondensed.ttf",
         .pixelSize = 8,
         .capTop = 1,
         .extraAdvance = 1,
         .outline = false,
         .composites = false,
         .textureStarts = {0x21}},
        {.names = {"fontSmallTex"},
         .paths = {"gfx/font/font-small.tga"},
         .flags = 10,
         .face = "DejaVuSans.ttf",
         .pixelSize = 11,
         .capTop = 2,
         .extraAdvance = 1,
         .outline = false,
         .composites = true,
         .textureStarts = {0}},
        {.names = {"fontSmallOutlineTex"},
         .paths = {"gfx/font/font-small-outline.tga"},
         .flags = 10,
         .face = "DejaVuSans-Bold.ttf",
         .pixelSize = 11,
         .capTop = 2,
         .extraAdvance = -1,
         .outline = true,
         .composites = true,
         .textureStarts = {0}},
        {.names = {"fontMediumTex"},
         .paths = {"gfx/font/font-medium.tga"},
         .flags = 10,
         .face = "DejaVuSans-Bold.ttf",
         .pixelSize = 16,
         .capTop = 3,
         .extraAdvance = 0,
         .outline = false,
         .composites = true,
         .textureStarts = {0}},
        {.names = {"fontLargeTex1", "fontLargeTex2", "fontLargeTex3"},
         .paths = {"gfx/font/font-large-1.tga", "gfx/font/font-large-2.tga", "gfx/font/font-large-3.tga"},
         .flags = 2,
         .face = "DejaVuSans-Bold.ttf",
         .pixelSize = 33,
         .capTop = 5,
         .extraAdvance = 1,
         .outline = false,
         .composites = true,
         .textureStarts = {0, 96, 176}},
    };
    return designs;
}

} // namespace

void addFontTextures(Manifest& m) {
    for (const FontDesign& design : fontDesigns())
        addFont(m, design);
}

LatinFace latinFace(const std::string& textureName) {
    for (const FontDesign& design : fontDesigns()) {
        const auto named = std::find(design.names.begin(), design.names.end(), textureName);
        if (named == design.names.end())
            continue;
        const std::string file = dejaVuPath(design.face);
        const auto face = std::make_shared<FaceRaster>(file, design.pixelSize);
        const CellMetrics m = metricsOf(design, *face);
        const PackedFont packed = packTexture(design, size_t(named - design.names.begin()), face, m);
        return {file, design.pixelSize, m, packed.width, packed.height};
    }
    return {};
}

} // namespace datagen
