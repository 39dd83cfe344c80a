// The bitmap font of the interface: the skins of its font textures are its glyphs,
// assigned to character codes in order, with accented letters composed of a base and
// an accent glyph. It measures texts and draws them in the space of the object that
// shows them, either glyph by glyph or through a glyph cache whose rows hold whole
// texts as one quad each.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/QelBase.h"
#include "engine/media/PixelRect.h"
#include "engine/media/UColor.h"

class FontQuad;
class Quad;
class Renderable;
class Texture;

// Flags of FontQuad::drawText; they add up.
enum FontFlags {
    FONT_ALIGN_CENTER = 0x04,   // x -= width / 2
    FONT_ALIGN_RIGHT = 0x08,    // x = -width
    FONT_ALIGN_VCENTER = 0x10,  // y += lineHeight / 2
    FONT_ALIGN_BOTTOM = 0x20,   // y += lineHeight
    FONT_ALIGN_BASELINE = 0x40, // y += capHeight
    FONT_NO_CACHE = 0x80,       // always glyph by glyph
};

// One row of a glyph-cache texture: the text it holds as one quad, and the frame in
// which it was last drawn.
class FontQuadCacheEntry : public QelBase {
    QEL_DECLARE_CLASS(FontQuadCacheEntry)
public:
    // A quad on `texture` over `row`.
    FontQuadCacheEntry(FontQuad* font, Texture* texture, const PixelRect& row);
    ~FontQuadCacheEntry() override;

    // Copies the text's glyphs into the row, replacing what it held.
    void fillCache(std::string_view newText);
    // Draws the row's quad in r's space and colour, and notes the frame.
    void render(Renderable& r);

    int32_t lastUsedFrame = -1000;
    std::string text;
    FontQuad* pFont = nullptr;
    Quad* pQuad = nullptr; // owned

private:
    using QelBase::render;

    PixelRect row; // the whole row on the cache texture
};

class FontQuad : public QelBase {
    QEL_DECLARE_CLASS(FontQuad)
public:
    // Character codes are below this; codes from 256 up come through the 0x1F escape.
    static constexpr int NUMSYMBOLS = 1024;
    // setCompositeChar's dy for an accent placed from its height and the accent offsets.
    static constexpr int AUTO_ACCENT_DY = -999;
    // addSourceTexture's firstCode that continues after the previous texture.
    static constexpr uint16_t CONTINUE_CODES = 0xFFFF;
    // The side of a glyph-cache texture; texts at least this wide are split.
    static constexpr int CACHE_TEXTURE_SIZE = 256;

    struct SymbolData {
        Quad* pQuad = nullptr;       // the glyph; not owned
        Quad* pAccentQuad = nullptr; // a composite's accent; not owned
        int32_t extraAdvance = 0;
        int32_t accentDx = 0; // from the character's pen position
        int32_t accentDy = 0; // from the text's top line, y upwards
    };

    struct Size {
        int32_t width = 0;
        int32_t height = 0;
    };

    // cacheTTLframes from [FontQuad] of the user configuration.
    FontQuad();
    // Logs the cache usage (and its rows outside release mode), then frees the cache.
    ~FontQuad() override;

    // The texture's skins become the glyphs of consecutive codes from firstCode (or
    // after the previous texture); the place of the space is skipped.
    void addSourceTexture(Texture* texture, uint16_t firstCode = CONTINUE_CODES);
    // Code c draws base with accent centred over it; fatal when accent has no glyph.
    void setCompositeChar(uint16_t c, uint16_t base, uint16_t accent, int dy);
    // The 54 accented Latin letters of Windows-1252.
    void setupComposites();

    // The code at index; an escape leaves index on its last byte. Nothing past the
    // text is read: an escape cut off by the end is NUMSYMBOLS (no glyph) and leaves
    // index on the text's last byte.
    static uint16_t nextChar(std::string_view text, int& index);
    static int countChars(std::string_view text);

    // The glyph's size truncated, or (defaultWidth, 0) for a code without one.
    Size getCharSize(uint16_t code) const;
    // With maxWidth, measuring stops at the first character that makes the width pass
    // *maxWidth: *maxWidth is then that character's last byte index and the width is
    // the one before it.
    Size measureText(std::string_view text, int* maxWidth = nullptr) const;
    // Without the 0x1E separators and the 8-byte references after them.
    Size measureMarkedText(std::string_view text) const;

    // Draws the text hanging from r's position in r's space and colour.
    void drawText(Renderable& r, uint8_t flags, std::string_view text);
    void drawTextAt(float x, float y, float z, UColor colour, uint8_t flags, std::string_view text);
    // A copy moved by (dx, dy, dz) in shadowColour first while the graphics draw text
    // shadows; then the text.
    void drawTextWithShadow(Renderable& r, uint8_t flags, std::string_view text, float dx, float dy, float dz,
                            UColor shadowColour);
    void drawTextWithShadowAt(float x, float y, float z, UColor colour, uint8_t flags, std::string_view text,
                              float dx, float dy, float dz, UColor shadowColour);

    // The row holding the text, filled now when no row holds it.
    FontQuadCacheEntry* getCacheEntry(std::string_view text);
    // The first row out of its time to live; a new cache texture when none is.
    FontQuadCacheEntry* findFreeCacheEntry();
    FontQuadCacheEntry* createCacheTexture();

    int32_t defaultWidth = 4;
    int32_t spacing = 1;
    int32_t lineHeight = 0;
    int32_t capHeight = 0;
    int32_t accentOffsetUpper = 0;
    int32_t accentOffsetLower = 0;
    bool bUseCache = true;
    bool bWhiteCacheBackground = false;
    std::array<SymbolData, NUMSYMBOLS> symbolData{};
    QelBase cacheTextures; // children: the cache textures
    QelBase cacheEntries;  // children: the rows, in creation order
    int32_t cacheTTLframes = 2;
    uint16_t nextSymbolToLoad = 0x21;

private:
    using QelBase::render;

    friend class FontQuadCacheEntry;

    // The glyph of a code; null for codes without one (and codes outside the table).
    Quad* glyph(uint16_t code) const { return code < NUMSYMBOLS ? symbolData[code].pQuad : nullptr; }
    // How far the pen moves past a code.
    int32_t advance(uint16_t code) const;
    // measureText; with hasAccents, also whether a code of the text has an accent.
    Size measure(std::string_view text, int* maxWidth, bool* hasAccents) const;
    // The accents of the text's composites, drawn before the text.
    void drawAccents(Renderable& r, std::string_view text);
};
