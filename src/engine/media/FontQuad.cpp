/*
 * Builds a table of glyph quads by character code and draws byte strings with it. addSourceTexture
 * fills the table; composites copy pointers out of it, so they are set after the textures that
 * hold their parts. A draw measures the text, shifts its start for the alignment and then goes one
 * of three ways: glyph by glyph, through a cache row that holds the whole text as one quad, or as
 * two halves passed to the same method again. A row may go to another text once it has been
 * undrawn for more than cacheTTLframes frames.
 */
#include "engine/media/FontQuad.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "engine/core/MemoryIniFile.h"
#include "engine/core/Qel.h"
#include "engine/media/D3DCheck.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/Quad.h"
#include "engine/media/Renderable.h"
#include "engine/media/Texture.h"

QEL_IMPLEMENT_CLASS(FontQuad)
QEL_IMPLEMENT_CLASS(FontQuadCacheEntry)

namespace {

constexpr uint8_t kEscape = 0x1F;
constexpr uint8_t kMarkSeparator = 0x1E;
constexpr int kMarkReferenceBytes = 8;
constexpr uint16_t kSpace = 0x20;

// Glyph sizes are whole pixels in practice; the font works with them truncated.
int32_t truncated(float value) { return int32_t(value); }

// The unsigned cast matters where char is signed: byte 0xE9 would otherwise come out as -23 and
// not as code 233.
uint8_t byteAt(std::string_view text, int index) { return uint8_t(text[size_t(index)]); }

// Hangs a glyph or a cache row from its top-left corner.
void originTopLeft(Quad* quad) { quad->origin = D3DXVECTOR3(-quad->width / 2, quad->height / 2, 0); }

// The temporary through which a text is drawn in the space and colour of `on`.
void attachTo(Renderable& temp, const Renderable& on, float x, float y) {
    temp.bSkipVisibility = true;
    temp.preXform = on.xform;
    temp.position = D3DXVECTOR3(x, y, 0);
    temp.color = on.color;
    temp.invalidate();
}

// A surface of level 0 of a texture; the caller releases it.
IDirect3DSurface8* surfaceOf(Texture* texture, const char* statement) {
    IDirect3DSurface8* surface = nullptr;
    const HRESULT hr = texture->dxTexture->GetSurfaceLevel(0, &surface);
    if (FAILED(hr))
        QEL_DX_FAILED(hr, statement);
    return surface;
}

// One accented letter: its own code and the codes of the two glyphs that form it. Code 0xE9, for
// example, draws 'e' together with the glyph at 0xB4.
struct Composite {
    uint8_t code;
    uint8_t base;
    uint8_t accent;
};

constexpr uint8_t kGrave = 0x60, kAcute = 0xB4, kCircumflex = 0x88, kTilde = 0x98, kDiaeresis = 0xA8,
                  kRing = 0xB0, kCedilla = 0xB8;
// Base of the four accented lower-case i letters, 0xEC to 0xEF; the plain 'i' glyph would keep its
// dot under the accent.
constexpr uint8_t kDotlessI = 0x7F;

// The accented letters of Windows-1252 and what they are made of.
constexpr Composite kComposites[] = {
    {0xC0, 'A', kGrave},     {0xC1, 'A', kAcute},     {0xC2, 'A', kCircumflex},     {0xC3, 'A', kTilde},
    {0xC4, 'A', kDiaeresis}, {0xC5, 'A', kRing},      {0xC7, 'C', kCedilla},        {0xC8, 'E', kGrave},
    {0xC9, 'E', kAcute},     {0xCA, 'E', kCircumflex}, {0xCB, 'E', kDiaeresis},     {0xCC, 'I', kGrave},
    {0xCD, 'I', kAcute},     {0xCE, 'I', kCircumflex}, {0xCF, 'I', kDiaeresis},     {0xD1, 'N', kTilde},
    {0xD2, 'O', kGrave},     {0xD3, 'O', kAcute},     {0xD4, 'O', kCircumflex},     {0xD5, 'O', kTilde},
    {0xD6, 'O', kDiaeresis}, {0xD9, 'U', kGrave},     {0xDA, 'U', kAcute},          {0xDB, 'U', kCircumflex},
    {0xDC, 'U', kDiaeresis}, {0xDD, 'Y', kAcute},     {0x9F, 'Y', kDiaeresis},      {0xE0, 'a', kGrave},
    {0xE1, 'a', kAcute},     {0xE2, 'a', kCircumflex}, {0xE3, 'a', kTilde},         {0xE4, 'a', kDiaeresis},
    {0xE5, 'a', kRing},      {0xE7, 'c', kCedilla},   {0xE8, 'e', kGrave},          {0xE9, 'e', kAcute},
    {0xEA, 'e', kCircumflex}, {0xEB, 'e', kDiaeresis}, {0xEC, kDotlessI, kGrave},   {0xED, kDotlessI, kAcute},
    {0xEE, kDotlessI, kCircumflex}, {0xEF, kDotlessI, kDiaeresis}, {0xF1, 'n', kTilde}, {0xF2, 'o', kGrave},
    {0xF3, 'o', kAcute},     {0xF4, 'o', kCircumflex}, {0xF5, 'o', kTilde},         {0xF6, 'o', kDiaeresis},
    {0xF9, 'u', kGrave},     {0xFA, 'u', kAcute},     {0xFB, 'u', kCircumflex},     {0xFC, 'u', kDiaeresis},
    {0xFD, 'y', kAcute},     {0xFF, 'y', kDiaeresis},
};
static_assert(sizeof(kComposites) / sizeof(kComposites[0]) == 54);

} // namespace

// ---------------------------------------------------------------------------------------
// FontQuadCacheEntry

FontQuadCacheEntry::FontQuadCacheEntry(FontQuad* font, Texture* texture, const PixelRect& rowRect)
    : pFont(font), row(rowRect) {
    // The quad starts out covering the whole row, which makes the first fillCache clear all of it.
    // The texture belongs to the font's cacheTextures, the quad to this entry.
    pQuad = new Quad;
    pQuad->pTexture = texture;
    pQuad->setSizeFromTexCoords();
    pQuad->setPixelRect(row);
}

FontQuadCacheEntry::~FontQuadCacheEntry() {
    delete pQuad;
    pQuad = nullptr;
}

// Works in a fixed order: clear the old text, copy each glyph rectangle at the advancing pen, then
// shrink the quad to what was written. Only base glyphs are copied; drawText has the accents drawn
// separately. The caller keeps the text narrower than the row, since whatever passes the right
// edge is cut off.
void FontQuadCacheEntry::fillCache(std::string_view newText) {
    Texture* cache = pQuad->getTexture();
    // Only what the previous text covered needs clearing (the whole row at first).
    const PixelRect previous = pQuad->pixelRect;
    if (previous.width() > 0 && previous.height() > 0)
        cache->clear(&previous, pFont->bWhiteCacheBackground);
    text.assign(newText.data(), newText.size());

    IDirect3DSurface8* dest = surfaceOf(cache, "pQuad->getTexture()->dxTexture->GetSurfaceLevel(0,&pDestSurface)");
    IDirect3DSurface8* source = nullptr;
    Texture* sourceTexture = nullptr;

    int32_t penX = row.left;
    const int32_t top = row.top;
    int32_t bottom = top;
    int32_t right = penX;
    for (int i = 0; i < int(newText.size()); ++i) {
        const uint16_t code = FontQuad::nextChar(newText, i);
        const FontQuad::Size size = pFont->getCharSize(code);
        right = penX + size.width;
        bottom = std::max(bottom, top + size.height);
        if (Quad* srcQuad = pFont->glyph(code)) {
            // One text can mix glyphs of several textures. The surface is fetched only when the
            // texture changes, and the former one is released first because GetSurfaceLevel adds a
            // reference.
            if (srcQuad->getTexture() != sourceTexture) {
                if (source)
                    source->Release();
                sourceTexture = srcQuad->getTexture();
                source = surfaceOf(sourceTexture,
                                   "srcQuad->getTexture()->dxTexture->GetSurfaceLevel(0,&pSrcSurface)");
            }
            // Kept inside the row: a negative advance can push the last glyph one
            // pixel past the measured width.
            const PixelRect& g = srcQuad->pixelRect;
            // In a row 256 wide, a glyph 9 pixels wide at pen 250 is copied with only 6 columns. A
            // pen at or past the right edge gives a width of 0 or less, and nothing is copied.
            const LONG width = std::min<LONG>(g.width(), row.right - penX);
            const LONG height = std::min<LONG>(g.height(), row.bottom - top);
            if (penX >= row.left && width > 0 && height > 0) {
                const RECT from = {g.left, g.top, g.left + width, g.top + height};
                const POINT to = {penX, top};
                // The device refuses a glyph rectangle outside its texture; that
                // place of the row then stays clear.
                theQel->graphics->dxDevice->CopyRects(source, &from, 1, dest, &to);
            }
        }
        penX += pFont->advance(code);
    }
    if (source)
        source->Release();
    dest->Release();

    // PixelRect is filled as left, top, bottom, right, unlike the Win32 RECT above. The right edge
    // is that of the last character without its extra advance, so trailing spacing stays outside
    // the quad.
    const PixelRect extent = {row.left, top, std::min(bottom, row.bottom), std::clamp(right, row.left, row.right)};
    pQuad->setPixelRect(extent);
    // The origin is half the quad's size, so it has to be worked out again after the rectangle
    // changes.
    originTopLeft(pQuad);
}

// The alignment shift is already in r's transform, so temp sets no position of its own. The frame
// stored at the end is what keeps findFreeCacheEntry from giving the row away too early.
void FontQuadCacheEntry::render(Renderable& r) {
    Renderable temp;
    temp.bSkipVisibility = true;
    temp.preXform = r.xform;
    temp.color = r.color;
    temp.pSkin = pQuad;
    temp.invalidate();
    temp.render();
    lastUsedFrame = theQel->frameCount;
}

// ---------------------------------------------------------------------------------------
// FontQuad

FontQuad::FontQuad() {
    const int32_t ttl = theQel->config->readInt(staticClass()->name, "cacheTTLframes", 2);
    // From the user's file: a negative time to live would hand a row drawn this frame
    // to another text of the same frame.
    cacheTTLframes = std::max(ttl, 0);
}

FontQuad::~FontQuad() {
    QEL_LOG("Cache usage: %d textures (%d entries).", int(cacheTextures.count()), int(cacheEntries.count()));
    if (!theQel->releaseMode) {
        for (BasicLink* link = cacheEntries.firstChild; link; link = link->next)
            QEL_LOG("Contents: %s", static_cast<FontQuadCacheEntry*>(link)->text.c_str());
    }
    // The rows go first, because their quads point at the cache textures.
    cacheEntries.destroyChildren();
    cacheTextures.destroyChildren();
}

// Gives each skin the next code. With firstCode 0x20 the first skin is passed over as the space
// and the second becomes 0x21. A skin that is no Quad still uses up its code, so the glyphs after
// it keep their places. The value of spacing is copied into each symbol here; changing it later
// affects only textures added afterwards.
void FontQuad::addSourceTexture(Texture* texture, uint16_t firstCode) {
    if (firstCode != CONTINUE_CODES)
        nextSymbolToLoad = firstCode;
    for (Skin* skin : texture->skins) {
        if (nextSymbolToLoad == kSpace) {
            ++nextSymbolToLoad; // the space has a place in the texture but no glyph
            continue;
        }
        if (!(nextSymbolToLoad < NUMSYMBOLS))
            qelAssertFailed("nextSymbolToLoad<NUMSYMBOLS", QEL_FUNC, __FILE__, __LINE__);
        SymbolData& symbolEntry = symbolData[nextSymbolToLoad];
        Quad* quad = dynamic_cast<Quad*>(skin);
        if (quad) {
            symbolEntry.pQuad = quad;
            originTopLeft(quad);
            symbolEntry.extraAdvance = spacing;
        } else {
            // A texture cut into tiles has no single rectangle to draw or copy.
            QEL_LOG("Glyph %d is not a single quad.", int(nextSymbolToLoad));
        }
        ++nextSymbolToLoad;
    }
    if (texture->scaleFactor != 1 && bUseCache) {
        // The cache copies texels at image coordinates, which a halved texture lacks.
        QEL_LOG("Glyph texture is scaled; this font draws without the cache.");
        // This holds for the whole font, as one text can mix glyphs of several textures; adding an
        // unscaled texture later does not switch the cache on again.
        bUseCache = false;
    }

    // Taken anew over the whole table, so it is the tallest glyph of all textures added so far.
    // Cache rows that already exist keep the height they were made with.
    lineHeight = 0;
    for (const SymbolData& s : symbolData)
        if (s.pQuad)
            lineHeight = std::max(lineHeight, truncated(s.pQuad->height));
    // The first of 'A', 'a' and '0' that has a glyph decides; with none of them capHeight keeps
    // its former value.
    for (uint16_t reference : {uint16_t('A'), uint16_t('a'), uint16_t('0')}) {
        if (Quad* quad = glyph(reference)) {
            capHeight = truncated(quad->height);
            break;
        }
    }
}

// Copies the glyph pointers as they are now, so base and accent must be loaded before, and glyphs
// replaced later do not reach the composite. A base without a glyph is allowed: the accent is then
// centred over defaultWidth.
void FontQuad::setCompositeChar(uint16_t c, uint16_t base, uint16_t accent, int dy) {
    if (!(c < NUMSYMBOLS && base < NUMSYMBOLS && accent < NUMSYMBOLS))
        qelAssertFailed("c<NUMSYMBOLS && base<NUMSYMBOLS && accent<NUMSYMBOLS", QEL_FUNC, __FILE__, __LINE__);
    SymbolData& s = symbolData[c];
    s.pQuad = symbolData[base].pQuad;
    s.pAccentQuad = symbolData[accent].pQuad;
    if (!(s.pAccentQuad != nullptr))
        qelAssertFailed("symbolData[c].pAccentQuad!=NULL", QEL_FUNC, __FILE__, __LINE__);
    const float baseWidth = s.pQuad ? s.pQuad->width : float(defaultWidth);
    // A base 7 wide and an accent 4 wide give (7 + 1 - 4) / 2 = 2. An accent wider than its base
    // gives a negative shift: 3 and 8 give -2.
    s.accentDx = truncated((baseWidth + 1 - s.pAccentQuad->width) / 2);
    if (dy == AUTO_ACCENT_DY) {
        const bool lowerCase = (base >= 'a' && base <= 'z') || base == kDotlessI;
        const int32_t offset = lowerCase ? accentOffsetLower : accentOffsetUpper;
        // An accent 4 high with offset 2 gets 4 - 2 + 1 = 3, so its top is 3 pixels above the
        // text's top line and its lower edge 1 below it. With whole heights the lower edge is at 1
        // - offset, however tall the accent is.
        s.accentDy = truncated(s.pAccentQuad->height - float(offset) + 1);
    } else {
        s.accentDy = dy;
    }
    s.extraAdvance = symbolData[base].extraAdvance;
}

// The accent glyphs must be loaded first, as setCompositeChar asserts on a missing one. The
// cedilla gets dy 0 and so hangs from the text's top line as the base glyph does, instead of being
// raised above it.
void FontQuad::setupComposites() {
    for (const Composite& composite : kComposites)
        setCompositeChar(composite.code, composite.base, composite.accent,
                         composite.accent == kCedilla ? 0 : AUTO_ACCENT_DY);
}

// The bytes 0x1F 0x81 0x85 give 256 + 1 * 128 + 5 = 389 and move index on by 2; the caller's own
// increment then reaches the next character. An escape can yield up to 16639, far above the table,
// which is why users of the code check it against NUMSYMBOLS.
uint16_t FontQuad::nextChar(std::string_view text, int& index) {
    const uint8_t byte = byteAt(text, index);
    if (byte != kEscape)
        return byte;
    if (index + 2 >= int(text.size())) {
        index = int(text.size()) - 1;
        return NUMSYMBOLS;
    }
    const int code = 256 + (byteAt(text, index + 1) & 0x7F) * 128 + (byteAt(text, index + 2) & 0x7F);
    index += 2;
    return uint16_t(code);
}

int FontQuad::countChars(std::string_view text) {
    int count = 0;
    for (int i = 0; i < int(text.size()); ++i) {
        nextChar(text, i);
        ++count;
    }
    return count;
}

FontQuad::Size FontQuad::getCharSize(uint16_t code) const {
    if (const Quad* quad = glyph(code))
        return {truncated(quad->width), truncated(quad->height)};
    return {defaultWidth, 0};
}

// A glyph 7 wide with spacing 1 moves the pen by 8. Measuring, direct drawing, accents and the
// cache copy all step by this value, and their positions agree only as long as they do.
int32_t FontQuad::advance(uint16_t code) const {
    const int32_t extra = code < NUMSYMBOLS ? symbolData[code].extraAdvance : 0;
    return getCharSize(code).width + extra;
}

FontQuad::Size FontQuad::measureText(std::string_view text, int* maxWidth) const {
    return measure(text, maxWidth, nullptr);
}

// The width is a sum of advances and so includes the spacing after the last character: three
// glyphs 7 wide with spacing 1 measure 24, not 23. hasAccents is set to true but never to false,
// so the caller initialises it.
FontQuad::Size FontQuad::measure(std::string_view text, int* maxWidth, bool* hasAccents) const {
    Size result;
    for (int i = 0; i < int(text.size()); ++i) {
        const uint16_t code = nextChar(text, i);
        const Size size = getCharSize(code);
        const int32_t before = result.width;
        result.width += advance(code);
        result.height = std::max(result.height, size.height);
        if (hasAccents && code < NUMSYMBOLS && symbolData[code].pAccentQuad)
            *hasAccents = true;
        // With advances of 8 and a limit of 20, the third single-byte character would reach 24:
        // *maxWidth becomes 2 and the width returned is 16. The height already counts the
        // character that did not fit. When the whole text fits, *maxWidth still holds the pixel
        // limit and not an index.
        if (maxWidth && result.width > *maxWidth) {
            *maxWidth = i;
            result.width = before;
            return result;
        }
    }
    return result;
}

FontQuad::Size FontQuad::measureMarkedText(std::string_view text) const {
    Size result;
    while (!text.empty()) {
        // For "ab", a separator, eight reference bytes and "cd", the separator is found at 2 and
        // measuring goes on at 2 + 1 + 8 = 11.
        const size_t separator = text.find(char(kMarkSeparator));
        const Size part = measureText(text.substr(0, separator));
        result.width += part.width;
        result.height = std::max(result.height, part.height);
        if (separator == std::string_view::npos)
            break;
        // A reference cut off by the end of the text takes the rest with it.
        const size_t next = separator + 1 + kMarkReferenceBytes;
        text = next < text.size() ? text.substr(next) : std::string_view();
    }
    return result;
}

void FontQuad::drawText(Renderable& r, uint8_t flags, std::string_view text) {
    bool accents = false; // most texts have none: their second walk is skipped
    const Size size = measure(text, nullptr, &accents);
    float x = 0;
    float y = 0;
    // Text hangs down from its top line and y points up, so adding lineHeight puts the bottom of
    // the line on r's position. Halves are whole pixels: a centred text 25 wide starts at -12.
    if (flags & FONT_ALIGN_RIGHT)
        x = float(-size.width);
    if (flags & FONT_ALIGN_CENTER)
        x -= float(size.width / 2);
    if (flags & FONT_ALIGN_VCENTER)
        y += float(lineHeight / 2);
    if (flags & FONT_ALIGN_BOTTOM)
        y += float(lineHeight);
    if (flags & FONT_ALIGN_BASELINE)
        y += float(capHeight);

    Renderable t;
    attachTo(t, r, x, y);

    // A font whose lines are taller than a cache texture cannot cache them.
    const bool direct = !bUseCache || !theQel->graphics->bEnableFontCache || (flags & FONT_NO_CACHE) ||
                        text.size() < 4 || lineHeight + 1 > CACHE_TEXTURE_SIZE;
    // The line height test also guards createCacheTexture: at lineHeight 256 a row needs 257
    // pixels, 256 / 257 gives no rows, and there would be no entry to return.
    if (direct) {
        if (accents)
            drawAccents(t, text);
        float penX = x;
        for (int i = 0; i < int(text.size()); ++i) {
            const uint16_t code = nextChar(text, i);
            if (Quad* quad = glyph(code)) {
                t.pSkin = quad;
                t.position = D3DXVECTOR3(penX, y, 0);
                t.invalidate();
                t.render();
            }
            penX += float(advance(code));
        }
        return;
    }
    if (size.width < CACHE_TEXTURE_SIZE) {
        if (accents)
            drawAccents(t, text);
        // The row is drawn as soon as it is obtained. Until render stores the frame, the row can
        // still count as free and be refilled with another text.
        getCacheEntry(text)->render(t);
        return;
    }

    // Too wide for a row: two halves, cut where a character starts, each cached.
    const int length = int(text.size());
    // The cut moves back over bytes from 0x80 up, since they may be the tail of an escape, and
    // stops at an escape or a byte below 0x80. This keeps escapes whole as long as their two
    // following bytes have the high bit set. If the walk reaches the start, the plain middle is
    // used, so neither half is empty.
    int split = length / 2;
    while (split > 0 && !(byteAt(text, split) == kEscape || byteAt(text, split) < 0x80))
        --split;
    if (split <= 0)
        split = length / 2;
    const std::string_view first = text.substr(0, size_t(split));
    // The value 0x02 matches no flag tested in this method, so the halves get no alignment of
    // their own; t already holds the shift worked out from the full width. A half that is still
    // too wide is split again, and pieces under four bytes are drawn directly, which ends the
    // recursion.
    drawText(t, 0x02, first);
    t.position.x += float(measureText(first).width);
    t.invalidate();
    drawText(t, 0x02, text.substr(size_t(split)));
}

// Steps the pen exactly as the glyph walk does, so each accent meets its base. The offsets are
// relative to r, which drawText has already shifted for the alignment.
void FontQuad::drawAccents(Renderable& r, std::string_view text) {
    std::optional<Renderable> accents; // made on the first accent
    int32_t penX = 0;
    for (int i = 0; i < int(text.size()); ++i) {
        const uint16_t code = nextChar(text, i);
        if (code < NUMSYMBOLS && symbolData[code].pAccentQuad) {
            const SymbolData& s = symbolData[code];
            if (!accents) {
                accents.emplace();
                attachTo(*accents, r, 0, 0);
            }
            accents->pSkin = s.pAccentQuad;
            accents->position = D3DXVECTOR3(float(penX + s.accentDx), float(s.accentDy), 0);
            accents->invalidate();
            accents->render();
        }
        penX += advance(code);
    }
}

void FontQuad::drawTextAt(float x, float y, float z, UColor colour, uint8_t flags, std::string_view text) {
    Renderable temp;
    temp.position = D3DXVECTOR3(x, y, z);
    temp.color = colour;
    temp.invalidate();
    drawText(temp, flags, text);
}

void FontQuad::drawTextWithShadow(Renderable& r, uint8_t flags, std::string_view text, float dx, float dy,
                                  float dz, UColor shadowColour) {
    // r itself is moved and recoloured, because drawText takes its space and colour from it. Both
    // are restored before the text proper is drawn, so the caller gets r back with its own values.
    if (theQel->graphics->bTextShadows) {
        const D3DXVECTOR3 position = r.position;
        const UColor colour = r.color;
        r.position = D3DXVECTOR3(position.x + dx, position.y + dy, position.z + dz);
        r.color = shadowColour;
        r.invalidate();
        drawText(r, flags, text);
        r.position = position;
        r.color = colour;
        r.invalidate();
    }
    drawText(r, flags, text);
}

void FontQuad::drawTextWithShadowAt(float x, float y, float z, UColor colour, uint8_t flags, std::string_view text,
                                    float dx, float dy, float dz, UColor shadowColour) {
    Renderable temp;
    temp.position = D3DXVECTOR3(x, y, z);
    temp.color = colour;
    temp.invalidate();
    drawTextWithShadow(temp, flags, text, dx, dy, dz, shadowColour);
}

// Compares the whole text with each row in turn. A hit saves the copying, even if the row is
// already past its time to live but not yet refilled.
FontQuadCacheEntry* FontQuad::getCacheEntry(std::string_view text) {
    for (BasicLink* link = cacheEntries.firstChild; link; link = link->next) {
        auto* entry = static_cast<FontQuadCacheEntry*>(link);
        if (entry->text == text)
            return entry;
    }
    FontQuadCacheEntry* entry = findFreeCacheEntry();
    entry->fillCache(text);
    return entry;
}

FontQuadCacheEntry* FontQuad::findFreeCacheEntry() {
    const int64_t frame = theQel->frameCount;
    for (BasicLink* link = cacheEntries.firstChild; link; link = link->next) {
        auto* entry = static_cast<FontQuadCacheEntry*>(link);
        // With cacheTTLframes 2, a row last drawn in frame 100 is free from frame 103 on. The
        // 64-bit sum keeps a very large value from the user's file from overflowing.
        if (frame > int64_t(entry->lastUsedFrame) + cacheTTLframes)
            return entry;
    }
    return createCacheTexture();
}

FontQuadCacheEntry* FontQuad::createCacheTexture() {
    auto* texture = new Texture(CACHE_TEXTURE_SIZE, CACHE_TEXTURE_SIZE);
    cacheTextures.append(texture);
    // One pixel more than the tallest glyph leaves an empty line below each text and keeps the
    // divisor above zero. A lineHeight of 15 gives rows of 16 pixels, 16 to a texture.
    const int rowHeight = lineHeight + 1;
    const int rows = CACHE_TEXTURE_SIZE / rowHeight;
    QEL_LOG("Creating new cache texture (%d cache entries).", rows);
    texture->clear(nullptr, bWhiteCacheBackground);
    FontQuadCacheEntry* first = nullptr;
    for (int i = 0; i < rows; ++i) {
        const PixelRect rowRect = {0, i * rowHeight, (i + 1) * rowHeight, CACHE_TEXTURE_SIZE};
        auto* entry = new FontQuadCacheEntry(this, texture, rowRect);
        cacheEntries.append(entry);
        if (!first)
            first = entry;
    }
    return first;
}
