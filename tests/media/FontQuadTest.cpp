// The bitmap font on the null device: glyphs taken from font textures made here,
// measuring (escapes, composites, marked texts, cut-off input), drawing glyph by glyph
// and through the glyph cache, the cache rows' reuse after their time to live, the
// alignment flags and the shadow.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Qel.h"
#include "engine/media/FontQuad.h"
#include "engine/media/Quad.h"
#include "engine/media/Renderable.h"
#include "media/FontFixture.h"

namespace {

using test::DrawnQuad;
using test::drawnQuads;
using test::glyphTexel;

// The code is 256 + 128 times the low seven bits of the second byte + those of the third: 256 +
// 128 + 2.
constexpr uint16_t kEscapedCode = 386; // 0x1F 0x81 0x02

// Test names from the cases' own names.
struct CaseName {
    // Works for any case struct with a name member. GoogleTest accepts letters, digits and
    // underscores in these names, and they must differ within one suite.
    template <class Case> std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

class FontQuadTest : public test::FontFixture {
protected:
    void SetUp() override {
        FontFixture::SetUp();
        ASSERT_EQ(graphics->dxDevice->BeginScene(), D3D_OK);
    }
    // The font goes before the base class takes the engine down, because its destructor still
    // writes to the log.
    void TearDown() override {
        graphics->dxDevice->EndScene();
        fontObject.reset();
        FontFixture::TearDown();
    }

    // Made on first use, so a test can change the configuration beforehand, or reset fontObject to
    // get a fresh font that reads it again.
    FontQuad& font() {
        if (!fontObject)
            fontObject = std::make_unique<FontQuad>();
        return *fontObject;
    }

    // Each set of glyphs from its first code; one archive for all.
    struct GlyphSet {
        uint16_t firstCode;
        std::vector<test::GlyphSize> glyphs;
    };
    // The sizes go to glyphTextures in one call because that call mounts them as one archive. The
    // textures come back in the same order, so loaded[i] belongs to sets[i].
    void loadGlyphs(const std::vector<GlyphSet>& sets) {
        std::vector<std::vector<test::GlyphSize>> sizes;
        for (const GlyphSet& set : sets)
            sizes.push_back(set.glyphs);
        const std::vector<Texture*> loaded = glyphTextures(sizes);
        for (size_t i = 0; i < sets.size(); ++i)
            font().addSourceTexture(loaded[i], sets[i].firstCode);
    }
    void glyphAt(uint16_t code, int width, int height) { loadGlyphs({{code, {{width, height}}}}); }

    // A, B, C, D of widths 5, 6, 3, 4 (D is the tallest, 10), the glyph of the escape
    // code 386 (7 x 9); spacing 1, the space 4 wide. With the accents: the lower case
    // and the accents the composites are made of.
    void loadLatin(bool withAccents = false) {
        // With the spacing of 1 the pen moves 6, 7, 4 and 5 for A to D and 8 for code 386; the
        // expected widths below are sums of these.
        std::vector<GlyphSet> sets = {{'A', {{5, 8}, {6, 8}, {3, 8}, {4, 10}}}, {kEscapedCode, {{7, 9}}}};
        if (withAccents) {
            sets.push_back({'a', {{4, 6}}});
            sets.push_back({0x7F, {{2, 6}}}); // dotless i
            sets.push_back({0x60, {{3, 2}}}); // grave
            sets.push_back({0xB4, {{6, 2}}}); // acute, wider than the dotless i
            sets.push_back({0xB8, {{3, 8}}}); // cedilla, a full cell
            for (uint16_t code : {0x88, 0x98, 0xA8, 0xB0})
                sets.push_back({code, {{3, 2}}});
        }
        loadGlyphs(sets);
    }
    // A, B, C, each 8 high, without D: lines 8 high.
    void loadABC() { loadGlyphs({{'A', {{5, 8}, {6, 8}, {3, 8}}}}); }

    void drawAt(float x, float y, uint8_t flags, std::string_view text, UColor colour = 0xFFFFFFFF) {
        font().drawTextAt(x, y, 0, colour, flags, text);
    }
    // Draws of the text (nothing else) at the origin.
    std::vector<DrawnQuad> drawsOf(uint8_t flags, std::string_view text) {
        // Earlier records are dropped so that the result holds this text alone. Filling a cache
        // row copies pixels and adds no draw, so a short cached text without accents gives one
        // quad.
        plat::null::clearDrawRecords();
        drawAt(0, 0, flags, text);
        return drawnQuads();
    }

    std::vector<FontQuadCacheEntry*> rows() {
        std::vector<FontQuadCacheEntry*> out;
        for (BasicLink* link = font().cacheEntries.firstChild; link; link = link->next)
            out.push_back(static_cast<FontQuadCacheEntry*>(link));
        return out;
    }
    int copies() const {
        // A glyph copied into a cache row is one CopyRects call with one rectangle, so this counts
        // the glyphs copied since the device calls were last cleared.
        const auto calls = plat::null::deviceCalls();
        return int(std::count(calls.begin(), calls.end(), std::string("CopyRects(1)")));
    }

    std::unique_ptr<FontQuad> fontObject;
};

// ---------------------------------------------------------------------------------------
// Loading glyphs

TEST_F(FontQuadTest, SkinsBecomeConsecutiveCodesHangingFromTheirTopLeft) {
    // Set before loading, because addSourceTexture stores the spacing with the glyphs as
    // extraAdvance.
    font().spacing = 2;
    Texture* texture = glyphTexture({{5, 8}, {7, 3}});
    font().addSourceTexture(texture, '!');
    EXPECT_EQ(font().symbolData[0x21].pQuad, texture->skins[0]);
    EXPECT_EQ(font().symbolData[0x22].pQuad, texture->skins[1]);
    EXPECT_EQ(font().nextSymbolToLoad, 0x23);
    EXPECT_EQ(font().symbolData[0x21].extraAdvance, 2);
    // Half of the 7 x 3 size, to the left and up: (-7/2, 3/2) puts the quad's top-left corner on
    // the pen.
    EXPECT_EQ(font().symbolData[0x22].pQuad->origin, D3DXVECTOR3(-3.5f, 1.5f, 0));
    EXPECT_EQ(font().symbolData[0x20].pQuad, nullptr);

    // 0xFFFF continues after the previous texture.
    Texture* more = glyphTexture({{4, 4}});
    font().addSourceTexture(more);
    EXPECT_EQ(font().symbolData[0x23].pQuad, more->skins[0]);
}

// Starting at 0x1E, the third skin falls on code 0x20. It is dropped, not moved on: the fourth
// still gets 0x21, so a font image that runs across the space has to keep a cell for it.
TEST_F(FontQuadTest, ThePlaceOfTheSpaceIsSkipped) {
    Texture* texture = glyphTexture({{1, 1}, {2, 2}, {3, 3}, {4, 4}});
    font().addSourceTexture(texture, 0x1E);
    EXPECT_EQ(font().symbolData[0x1E].pQuad, texture->skins[0]);
    EXPECT_EQ(font().symbolData[0x1F].pQuad, texture->skins[1]);
    EXPECT_EQ(font().symbolData[0x20].pQuad, nullptr);
    EXPECT_EQ(font().symbolData[0x21].pQuad, texture->skins[3]);
    for (const FontQuad::SymbolData& s : font().symbolData)
        EXPECT_NE(s.pQuad, texture->skins[2]);
}

// The line height is that of the tallest glyph so far. The cap height is that of A, failing that
// of a, failing that of 0, and is worked out again as textures are added. The 12-high bar
// therefore raises the line height and leaves the cap height at 9.
TEST_F(FontQuadTest, LineAndCapHeightsFollowTheGlyphs) {
    glyphAt('0', 3, 7);
    EXPECT_EQ(font().lineHeight, 7);
    EXPECT_EQ(font().capHeight, 7);
    glyphAt('a', 3, 6);
    EXPECT_EQ(font().capHeight, 6); // 'a' before '0'
    glyphAt('A', 3, 9);
    EXPECT_EQ(font().capHeight, 9);
    glyphAt('|', 2, 12);
    EXPECT_EQ(font().lineHeight, 12);
    EXPECT_EQ(font().capHeight, 9);
}

// Codes end at 1023, and the third glyph from 1022 would need 1024. The statement runs in a child
// process, so the exit does not end this one.
TEST_F(FontQuadTest, MoreGlyphsThanCodesIsFatal) {
    EXPECT_EXIT(
        {
            font().addSourceTexture(glyphTexture({{1, 1}, {1, 1}, {1, 1}}), 1022);
        },
        ::testing::ExitedWithCode(255), "nextSymbolToLoad<NUMSYMBOLS");
}

// ---------------------------------------------------------------------------------------
// Reading and measuring texts

TEST(FontQuadTextTest, TheEscapeIsOneCodeEndingOnItsLastByte) {
    const std::string text = "\x1F\x81\x02";
    int index = 0;
    EXPECT_EQ(FontQuad::nextChar(text, index), 386);
    EXPECT_EQ(index, 2);
    const std::string highest{'\x1F', '\x85', '\x7F'};
    index = 0;
    EXPECT_EQ(FontQuad::nextChar(highest, index), 1023);
    // Bit 7 of the two bytes plays no part.
    index = 0;
    EXPECT_EQ(FontQuad::nextChar(std::string{'\x1F', '\x01', '\x02'}, index), 386);
}

// The rest of the escape still lies behind the view, so a read past the end of the longer cut
// would show up as code 386. A cut escape gives NUMSYMBOLS, counts as one character and leaves the
// index on the last byte, so that a loop's increment ends there.
TEST(FontQuadTextTest, ACutOffEscapeReadsNothingPastTheText) {
    const std::string bytes = "A\x1F\x81\x02";
    for (size_t length : {size_t(2), size_t(3)}) {
        const std::string_view cut(bytes.data(), length);
        int index = 1;
        EXPECT_EQ(FontQuad::nextChar(cut, index), FontQuad::NUMSYMBOLS) << length;
        EXPECT_EQ(index, int(length) - 1);
        EXPECT_EQ(FontQuad::countChars(cut), 2);
    }
}

struct MeasureCase {
    const char* name;
    std::string text;
    int width;
    int height;
    int chars;
};

class FontQuadMeasureTest : public FontQuadTest, public ::testing::WithParamInterface<MeasureCase> {};

TEST_P(FontQuadMeasureTest, WidthHeightAndCount) {
    loadLatin(true);
    font().setupComposites();
    const MeasureCase& c = GetParam();
    const FontQuad::Size size = font().measureText(c.text);
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
    EXPECT_EQ(FontQuad::countChars(c.text), c.chars);
}

// Widths add up the advances, the spacing after the last glyph included: AB is 6 + 7 = 13. A code
// without glyph takes the default width of 4 and no spacing, so "A B" is 6 + 4 + 7 = 17. The line
// feed, the cut escape, the separator and code 1024, one past the table, are measured the same
// way.
INSTANTIATE_TEST_SUITE_P(
    Texts, FontQuadMeasureTest,
    ::testing::Values(MeasureCase{"empty", "", 0, 0, 0}, MeasureCase{"two", "AB", 13, 8, 2},
                      MeasureCase{"space", "A B", 17, 8, 3}, MeasureCase{"tallest", "AD", 11, 10, 2},
                      // A line break is a code like any other: one line is measured.
                      MeasureCase{"newline", "A\nB", 17, 8, 3},
                      MeasureCase{"escape", "A\x1F\x81\x02", 14, 9, 2},
                      MeasureCase{"beyondTable", std::string{'\x1F', '\x86', '\x00', 'A'}, 10, 8, 2},
                      MeasureCase{"cutEscape", "A\x1F\x81", 10, 8, 2},
                      // The accent takes no width and no height of its own.
                      MeasureCase{"composite", "\xC0"
                                               "B",
                                  13, 8, 2},
                      // Outside marked texts the separator is an ordinary code.
                      MeasureCase{"separator", "A\x1E", 10, 8, 2}),
    CaseName());

struct MaxWidthCase {
    const char* name;
    std::string text;
    int maxWidth;
    int width;
    int height;
    // What measureText leaves in maxWidth: the byte index of the character that did not fit, or of
    // its last byte for an escape. When the whole text fits, the limit stays as it was.
    int maxWidthAfter;
};

class FontQuadMaxWidthTest : public FontQuadTest, public ::testing::WithParamInterface<MaxWidthCase> {};

TEST_P(FontQuadMaxWidthTest, StopsAtTheCharacterThatPassesTheLimit) {
    loadLatin();
    const MaxWidthCase& c = GetParam();
    int maxWidth = c.maxWidth;
    const FontQuad::Size size = font().measureText(c.text, &maxWidth);
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
    EXPECT_EQ(maxWidth, c.maxWidthAfter);
}

// With a limit of 7, A takes 6 and B would reach 13, so the width is 6 and the index 1. The escape
// after A ends on byte 3, hence the 3. In exactFit a width equal to the limit still fits, and the
// 13 that comes back is the untouched limit, not an index.
INSTANTIATE_TEST_SUITE_P(Texts, FontQuadMaxWidthTest,
                         ::testing::Values(MaxWidthCase{"second", "AB", 7, 6, 8, 1},
                                           MaxWidthCase{"exactFit", "AB", 13, 13, 8, 13},
                                           MaxWidthCase{"first", "AB", 0, 0, 8, 0},
                                           // The height counts the character that stops.
                                           MaxWidthCase{"tallStopper", "AD", 7, 6, 10, 1},
                                           MaxWidthCase{"escapeStopper", "A\x1F\x81\x02" "B", 7, 6, 9, 3}),
                         CaseName());

struct MarkedCase {
    const char* name;
    // Written in pieces below, because a D right after \x1E would be taken as another hex digit.
    std::string text;
    int width;
    int height;
};

class FontQuadMarkedTest : public FontQuadTest, public ::testing::WithParamInterface<MarkedCase> {};

// A separator 0x1E is followed by a reference of eight bytes, and neither adds width or height. Of
// the nine D in the leading case, eight are the reference and the last is text: 4 + 1 = 5 wide and
// 10 high. A reference cut short by the end of the text is dropped as well.
TEST_P(FontQuadMarkedTest, SeparatorsAndTheirReferencesAreDropped) {
    loadLatin();
    const MarkedCase& c = GetParam();
    const FontQuad::Size size = font().measureMarkedText(c.text);
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
}

// The references are made of D, the tallest glyph, so a reference measured would show.
INSTANTIATE_TEST_SUITE_P(
    Texts, FontQuadMarkedTest,
    ::testing::Values(MarkedCase{"plain", "AB", 13, 8}, MarkedCase{"middle", "AB\x1E"
                                                                             "DDDDDDDDAB",
                                                                   26, 8},
                      MarkedCase{"two", "A\x1E"
                                        "DDDDDDDDB\x1E"
                                        "DDDDDDDDC",
                                 17, 8},
                      MarkedCase{"leading", "\x1E"
                                            "DDDDDDDDD",
                                 5, 10},
                      MarkedCase{"atEnd", "AB\x1E"
                                          "DDDDDDDD",
                                 13, 8},
                      MarkedCase{"cutReference", "AB\x1E"
                                                 "DDD",
                                 13, 8},
                      MarkedCase{"lone", "\x1E", 0, 0}),
    CaseName());

// getCharSize gives the glyph's own width: B is 6, without the spacing. The default width takes
// effect even when set after loading, and NUMSYMBOLS gets the same answer as a code without glyph.
TEST_F(FontQuadTest, ACodeWithoutGlyphMeasuresTheDefaultWidth) {
    loadLatin();
    font().defaultWidth = 9;
    EXPECT_EQ(font().getCharSize(' ').width, 9);
    EXPECT_EQ(font().getCharSize(' ').height, 0);
    EXPECT_EQ(font().getCharSize(FontQuad::NUMSYMBOLS).width, 9);
    EXPECT_EQ(font().getCharSize('B').width, 6);
    EXPECT_EQ(font().getCharSize('B').height, 8);
}

// ---------------------------------------------------------------------------------------
// Composites

struct CompositeCase {
    const char* name;
    uint16_t code, base, accent;
    int dy;
    int accentDx, accentDy;
};

class FontQuadCompositeTest : public FontQuadTest, public ::testing::WithParamInterface<CompositeCase> {};

// The spacing of 3 reaches extraAdvance but plays no part in the centring: the + 1 in the sums
// below is a fixed term, not the spacing.
TEST_P(FontQuadCompositeTest, AccentIsCentredAndLifted) {
    font().accentOffsetUpper = 2;
    font().accentOffsetLower = 4;
    font().spacing = 3;
    loadLatin(true);
    const CompositeCase& c = GetParam();
    font().setCompositeChar(c.code, c.base, c.accent, c.dy);
    const FontQuad::SymbolData& s = font().symbolData[c.code];
    EXPECT_EQ(s.pQuad, font().symbolData[c.base].pQuad);
    EXPECT_EQ(s.pAccentQuad, font().symbolData[c.accent].pQuad);
    EXPECT_EQ(s.accentDx, c.accentDx);
    EXPECT_EQ(s.accentDy, c.accentDy);
    EXPECT_EQ(s.extraAdvance, 3);
}

// The last two give dy themselves, and it is stored as it stands. Their dx is (3 + 1 - 3) / 2 and
// (6 + 1 - 6) / 2, both 0.5 and cut to 0.
INSTANTIATE_TEST_SUITE_P(
    Letters, FontQuadCompositeTest,
    ::testing::Values(
        // (5 + 1 - 3) / 2 = 1; 2 - 2 + 1 = 1.
        CompositeCase{"upper", 0xC0, 'A', 0x60, FontQuad::AUTO_ACCENT_DY, 1, 1},
        // (4 + 1 - 3) / 2 = 1; 2 - 4 + 1 = -1.
        CompositeCase{"lower", 0xE0, 'a', 0x60, FontQuad::AUTO_ACCENT_DY, 1, -1},
        // The dotless i counts as lower case; (2 + 1 - 6) / 2 = -1.5 truncates to -1.
        CompositeCase{"dotlessI", 0xED, 0x7F, 0xB4, FontQuad::AUTO_ACCENT_DY, -1, -1},
        CompositeCase{"cedilla", 0xC7, 'C', 0xB8, 0, 0, 0},
        CompositeCase{"givenDy", 0xC1, 'B', 0xB4, 5, 0, 5}),
    CaseName());

TEST_F(FontQuadTest, SetupComposesTheFiftyFourLatinLetters) {
    loadLatin(true);
    font().setupComposites();
    std::set<int> composed;
    for (int code = 0; code < FontQuad::NUMSYMBOLS; ++code)
        if (font().symbolData[code].pAccentQuad)
            composed.insert(code);
    std::set<int> expected;
    for (int code = 0xC0; code <= 0xFF; ++code)
        expected.insert(code);
    // Codes in the range that are not a letter with an accent, such as the ligatures, thorn and
    // the multiplication sign. That leaves 64 - 11 = 53, and 0x9F brings the count to 54.
    for (int code : {0xC6, 0xD0, 0xD7, 0xD8, 0xDE, 0xDF, 0xE6, 0xF0, 0xF7, 0xF8, 0xFE})
        expected.erase(code);
    expected.insert(0x9F);
    EXPECT_EQ(composed, expected);
    EXPECT_EQ(composed.size(), 54u);

    const FontQuad::SymbolData* s = font().symbolData.data();
    EXPECT_EQ(s[0x9F].pAccentQuad, s[0xA8].pQuad); // Y diaeresis
    EXPECT_EQ(s[0xEC].pQuad, s[0x7F].pQuad);       // i grave on the dotless i
    EXPECT_EQ(s[0xE5].pAccentQuad, s[0xB0].pQuad); // a ring
    EXPECT_EQ(s[0xE7].accentDy, 0);                // the cedilla hangs from the top line
    EXPECT_EQ(s[0xD1].pQuad, nullptr);             // N has no glyph in this font
}

// A missing accent stops the program, while a missing base letter is accepted and leaves pQuad
// null, as N does above.
TEST_F(FontQuadTest, ACompositeWithoutItsAccentIsFatal) {
    loadLatin();
    EXPECT_EXIT(font().setCompositeChar(0xC0, 'A', 0x60, FontQuad::AUTO_ACCENT_DY),
                ::testing::ExitedWithCode(255), "symbolData\\[c\\]\\.pAccentQuad!=NULL");
}

// ---------------------------------------------------------------------------------------
// Drawing glyph by glyph

TEST_F(FontQuadTest, GlyphsAreDrawnWhereTheMeasureSays) {
    loadLatin();
    font().bUseCache = false;
    plat::null::clearDrawRecords();
    drawAt(100, 50, 0, "A B\x1F\x81\x02", 0x80FF2010);
    const std::vector<DrawnQuad> q = drawnQuads();
    ASSERT_EQ(q.size(), 3u); // the space draws nothing
    // The pen moves 6 for A, 4 for the space and 7 for B, giving 100, 110 and 117.
    const float lefts[] = {100, 100 + 6 + 4, 100 + 6 + 4 + 7};
    const float widths[] = {5, 6, 7};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(q[i].left, lefts[i]) << i;
        EXPECT_FLOAT_EQ(q[i].top, 50) << i;
        EXPECT_FLOAT_EQ(q[i].width, widths[i]) << i;
        EXPECT_EQ(q[i].colour, 0x80FF2010u) << i;
    }
    EXPECT_FLOAT_EQ(q[2].height, 9);
}

TEST_F(FontQuadTest, TheTextTakesTheWorldTransformOfItsRenderable) {
    loadLatin();
    font().bUseCache = false;
    Renderable placed;
    placed.position = D3DXVECTOR3(100, 50, 0);
    placed.invalidate();
    plat::null::clearDrawRecords();
    font().drawText(placed, 0, "AB");
    std::vector<DrawnQuad> q = drawnQuads();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_FLOAT_EQ(q[1].left, 106);
    EXPECT_FLOAT_EQ(q[1].top, 50);

    Renderable scaled;
    scaled.scale = D3DXVECTOR3(2, 2, 1);
    scaled.invalidate();
    plat::null::clearDrawRecords();
    font().drawText(scaled, 0, "AB");
    q = drawnQuads();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_FLOAT_EQ(q[1].width, 12);
    EXPECT_FLOAT_EQ(q[1].height, 16);
}

struct AlignCase {
    const char* name;
    uint8_t flags;
    const char* text;
    float x, y;
};

class FontQuadAlignTest : public FontQuadTest, public ::testing::WithParamInterface<AlignCase> {};

// "AB" is 13 wide, "B" 7; lines are 10 high, capitals 8.
TEST_P(FontQuadAlignTest, FirstGlyphMovesByTheFlags) {
    loadLatin();
    const AlignCase& c = GetParam();
    const std::vector<DrawnQuad> q = drawsOf(uint8_t(c.flags | FONT_NO_CACHE), c.text);
    ASSERT_FALSE(q.empty());
    EXPECT_FLOAT_EQ(q[0].left, c.x);
    EXPECT_FLOAT_EQ(q[0].top, c.y);
}

// Shifts are whole pixels and add up when flags are combined. Centring takes half the width cut to
// an integer, 13 / 2 = 6 and 7 / 2 = 3, so right and centre together give -13 - 6 = -19. Up is
// positive: vcenter raises the text by 10 / 2, bottom by 10 and baseline by the cap height of 8.
// The 10 comes from D, which belongs to the font though not to the text.
INSTANTIATE_TEST_SUITE_P(
    Flags, FontQuadAlignTest,
    ::testing::Values(AlignCase{"none", 0, "AB", 0, 0}, AlignCase{"center", FONT_ALIGN_CENTER, "AB", -6, 0},
                      AlignCase{"centerOfSeven", FONT_ALIGN_CENTER, "B", -3, 0},
                      AlignCase{"right", FONT_ALIGN_RIGHT, "AB", -13, 0},
                      AlignCase{"rightAndCenter", FONT_ALIGN_RIGHT | FONT_ALIGN_CENTER, "AB", -19, 0},
                      AlignCase{"vcenter", FONT_ALIGN_VCENTER, "AB", 0, 5},
                      AlignCase{"bottom", FONT_ALIGN_BOTTOM, "AB", 0, 10},
                      AlignCase{"baseline", FONT_ALIGN_BASELINE, "AB", 0, 8},
                      AlignCase{"bottomAndBaseline", FONT_ALIGN_BOTTOM | FONT_ALIGN_BASELINE, "AB", 0, 18},
                      AlignCase{"ignoredBit", 0x02, "AB", 0, 0}),
    CaseName());

// Accents go out in a pass of their own ahead of the letters, so the accent of the last character
// is the first quad. B advances 7, and the accent's dx of 1 puts it at 8.
TEST_F(FontQuadTest, AccentsAreDrawnBeforeTheText) {
    font().accentOffsetUpper = 2;
    loadLatin(true);
    font().setupComposites();
    const std::vector<DrawnQuad> q = drawsOf(FONT_NO_CACHE, "B\xC0");
    ASSERT_EQ(q.size(), 3u);
    // The grave over A at pen 7: dx 1, dy 2 - 2 + 1 = 1 above the top line.
    EXPECT_FLOAT_EQ(q[0].left, 8);
    EXPECT_FLOAT_EQ(q[0].top, 1);
    EXPECT_FLOAT_EQ(q[0].width, 3);
    EXPECT_FLOAT_EQ(q[1].left, 0);
    EXPECT_FLOAT_EQ(q[2].left, 7);
    EXPECT_FLOAT_EQ(q[2].width, 5);
}

struct PathCase {
    const char* name;
    bool useCache;
    bool enableFontCache;
    uint8_t flags;
    const char* text;
    size_t draws;
};

class FontQuadPathTest : public FontQuadTest, public ::testing::WithParamInterface<PathCase> {};

// A text goes through the cache when four things agree: the font's switch, the graphics switch, no
// FONT_NO_CACHE and more than three bytes. The cached case is the one with a single draw, so draws
// == 1 also tells whether cache rows should exist.
TEST_P(FontQuadPathTest, CachedTextsAreOneDraw) {
    loadLatin();
    const PathCase& c = GetParam();
    font().bUseCache = c.useCache;
    graphics->bEnableFontCache = c.enableFontCache;
    EXPECT_EQ(drawsOf(c.flags, c.text).size(), c.draws);
    EXPECT_EQ(font().cacheEntries.count() > 0, c.draws == 1);
}

INSTANTIATE_TEST_SUITE_P(Conditions, FontQuadPathTest,
                         ::testing::Values(PathCase{"cached", true, true, 0, "ABCA", 1},
                                           PathCase{"threeBytes", true, true, 0, "ABC", 3},
                                           PathCase{"fontWithoutCache", false, true, 0, "ABCA", 4},
                                           PathCase{"cacheSwitchedOff", true, false, 0, "ABCA", 4},
                                           PathCase{"noCacheFlag", true, true, FONT_NO_CACHE, "ABCA", 4}),
                         CaseName());

// ---------------------------------------------------------------------------------------
// The glyph cache

TEST_F(FontQuadTest, ACachedRowHoldsTheGlyphsWhereTheyWouldBeDrawn) {
    loadABC();
    const std::vector<DrawnQuad> direct = drawsOf(FONT_NO_CACHE, "ABCA");
    const std::vector<DrawnQuad> cached = drawsOf(0, "ABCA");
    ASSERT_EQ(direct.size(), 4u);
    ASSERT_EQ(cached.size(), 1u);
    // The row covers the glyphs exactly: from the first glyph's left to the last's right.
    EXPECT_FLOAT_EQ(cached[0].left, direct[0].left);
    EXPECT_FLOAT_EQ(cached[0].top, direct[0].top);
    // 17 + 5 = 22 pixels: the measured 23 less the spacing after the last glyph.
    EXPECT_FLOAT_EQ(cached[0].width, direct[3].left + direct[3].width - direct[0].left);
    EXPECT_FLOAT_EQ(cached[0].height, 8);

    std::vector<FontQuadCacheEntry*> r = rows();
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r[0]->text, "ABCA");
    EXPECT_EQ(r[0]->lastUsedFrame, theQel->frameCount);
    Texture* cache = r[0]->pQuad->getTexture();
    EXPECT_EQ(cached[0].texture, cache->dxTexture);
    // Glyph pixels copied one for one; the gaps between them stay clear.
    const int pens[] = {0, 6, 13, 17};
    const int glyphs[] = {0, 1, 2, 0};
    const int widths[] = {5, 6, 3, 5};
    for (int i = 0; i < 4; ++i) {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < widths[i]; ++x)
                ASSERT_EQ(texel(cache, pens[i] + x, y), glyphTexel(glyphs[i], x, y)) << i << " " << x << "," << y;
    }
    EXPECT_EQ(texel(cache, 5, 0), UColor(0));
    EXPECT_EQ(texel(cache, 12, 3), UColor(0));
    EXPECT_EQ(texel(cache, 0, 8), UColor(0)); // the row's spare line
}

// Frame 40 is long past the time to live of a row last used in frame 5, yet the text is found and
// no glyph is copied: an expired row keeps its text until another text takes it. Drawing again
// renews lastUsedFrame and uses no second row.
TEST_F(FontQuadTest, ARowIsFilledOnceAndDrawnAgain) {
    loadABC();
    plat::null::clearDeviceCalls();
    theQel->frameCount = 5;
    drawAt(0, 0, 0, "ABCA");
    EXPECT_EQ(copies(), 4);
    drawAt(10, 10, 0, "ABCA");
    theQel->frameCount = 40;
    drawAt(20, 20, 0, "ABCA");
    EXPECT_EQ(copies(), 4);
    EXPECT_EQ(rows()[0]->lastUsedFrame, 40);
    EXPECT_EQ(rows()[1]->text, "");
}

// A row is free once the frame count passes lastUsedFrame + cacheTTLframes. In frame 12 row 0 is
// still held and row 1 has just been renewed, so CCCC takes row 2. In frame 13 the first free row
// is 0, and no second texture is needed.
TEST_F(FontQuadTest, RowsAreReusedAfterTheirTimeToLive) {
    loadABC();
    ASSERT_EQ(font().cacheTTLframes, 2);
    theQel->frameCount = 10;
    drawAt(0, 0, 0, "ABCA");
    drawAt(0, 20, 0, "BBBB"); // same frame: a second row
    std::vector<FontQuadCacheEntry*> r = rows();
    EXPECT_EQ(r[0]->text, "ABCA");
    EXPECT_EQ(r[1]->text, "BBBB");

    theQel->frameCount = 12;
    drawAt(0, 0, 0, "BBBB"); // keeps row 1 alive
    drawAt(0, 0, 0, "CCCC"); // row 0 is still reserved at 10 + 2
    EXPECT_EQ(r[0]->text, "ABCA");
    EXPECT_EQ(r[2]->text, "CCCC");

    theQel->frameCount = 13;
    drawAt(0, 0, 0, "AAAA"); // row 0 is free from 10 + 3 on
    EXPECT_EQ(r[0]->text, "AAAA");
    EXPECT_EQ(r[1]->text, "BBBB");
    EXPECT_EQ(r[2]->text, "CCCC");
    EXPECT_EQ(font().cacheTextures.count(), 1u);
}

TEST_F(FontQuadTest, AReusedRowClearsWhatTheOldTextCovered) {
    for (bool white : {false, true}) {
        // A fresh font for each background, so that the flag is set before its first cache texture
        // is made. It also lets the frame count go back from 200 to 100.
        fontObject.reset();
        font().bWhiteCacheBackground = white;
        loadABC();
        const UColor background = white ? 0x00FFFFFF : 0;
        theQel->frameCount = 100;
        drawAt(0, 0, 0, "BBBB"); // 27 wide
        Texture* cache = rows()[0]->pQuad->getTexture();
        EXPECT_EQ(texel(cache, 26, 7), glyphTexel(1, 5, 7));
        theQel->frameCount = 200;
        drawAt(0, 0, 0, "CCCC"); // 15 wide
        EXPECT_EQ(rows()[0]->text, "CCCC");
        EXPECT_EQ(texel(cache, 0, 0), glyphTexel(2, 0, 0));
        EXPECT_EQ(texel(cache, 3, 0), background) << white; // the gap, once B
        // Column 26 lies past the 15 pixels of the new text, so the clearing has to reach as far
        // as the old one. The corner at 255, 255 belongs to no row: 28 rows of 9 lines end at 252.
        EXPECT_EQ(texel(cache, 26, 7), background) << white;
        EXPECT_EQ(texel(cache, 255, 255), background) << white;
        EXPECT_FLOAT_EQ(rows()[0]->pQuad->width, 15);
    }
}

TEST_F(FontQuadTest, ACacheTextureOfFifteenPixelLinesHoldsSixteenRows) {
    // A row is one line higher than the text: 15 + 1 = 16, and 256 / 16 = 16 rows. The last runs
    // from 240 to 256, and a row without text spans the full width.
    glyphAt('A', 5, 15);
    drawAt(0, 0, 0, "AAAA");
    EXPECT_EQ(font().cacheTextures.count(), 1u);
    ASSERT_EQ(font().cacheEntries.count(), 16u);
    const std::vector<std::string> lines = logMessages("FontQuad::createCacheTexture");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Creating new cache texture (16 cache entries).");
    std::vector<FontQuadCacheEntry*> r = rows();
    EXPECT_EQ(r[15]->pQuad->pixelRect.top, 240);
    EXPECT_EQ(r[15]->pQuad->pixelRect.bottom, 256);
    EXPECT_EQ(r[15]->pQuad->pixelRect.right, 256);

    // Seventeen texts in one frame need a second texture.
    for (int i = 0; i < 16; ++i)
        drawAt(0, 0, 0, std::string(size_t(5 + i), 'A'));
    // The first text and sixteen more of 5 to 20 letters fall in one frame, so no row can be given
    // up. The seventeenth, 20 letters long, gets the first row of the new texture.
    EXPECT_EQ(font().cacheTextures.count(), 2u);
    EXPECT_EQ(font().cacheEntries.count(), 32u);
    EXPECT_EQ(rows()[16]->text, std::string(20, 'A'));
}

// The 300 pixels exceed the 256 of a row. The middle is byte 25, among the composites at 23 to 26,
// so the cut falls at 22, which leaves 28 characters for the second half. Accents are not stored
// in the row but drawn before it. The first one stands at 22 * 6 for the half, plus 6 for the A
// ahead of it, plus 1 for its dx.
TEST_F(FontQuadTest, AWideTextIsDrawnAsTwoCachedHalves) {
    font().accentOffsetUpper = 2;
    loadLatin(true);
    font().setupComposites();
    // 50 characters 6 wide: 300. The middle falls on the composites, so the cut goes
    // back to the last plain byte before them.
    const std::string text = std::string(23, 'A') + std::string(4, '\xC0') + std::string(23, 'A');
    ASSERT_EQ(font().measureText(text).width, 300);
    const std::vector<DrawnQuad> q = drawsOf(0, text);
    std::vector<FontQuadCacheEntry*> r = rows();
    ASSERT_GE(r.size(), 2u);
    EXPECT_EQ(r[0]->text, std::string(22, 'A'));
    EXPECT_EQ(r[1]->text, text.substr(22));
    // The first row, then the four accents of the second half, then its row.
    ASSERT_EQ(q.size(), 6u);
    EXPECT_FLOAT_EQ(q[0].left, 0);
    EXPECT_FLOAT_EQ(q[1].left, 22 * 6 + 6 + 1);
    EXPECT_FLOAT_EQ(q[1].top, 1);
    EXPECT_FLOAT_EQ(q[5].left, 22 * 6);
    EXPECT_FLOAT_EQ(q[5].top, 0);
}

// Without a plain byte to go back to, the cut stays at byte 25. The second half finds the row that
// the first has just filled and is drawn from it 25 * 6 = 150 further right. The accents are drawn
// anew for each half: 2 * (25 + 1) = 52 quads.
TEST_F(FontQuadTest, AWideTextOfHighBytesIsCutInTheMiddle) {
    loadLatin(true);
    font().setupComposites();
    const std::string text(50, '\xC0');
    const std::vector<DrawnQuad> q = drawsOf(0, text);
    // Both halves are the same text, so one row: 25 accents and the row, twice.
    std::vector<FontQuadCacheEntry*> r = rows();
    ASSERT_GE(r.size(), 2u);
    EXPECT_EQ(r[0]->text, std::string(25, '\xC0'));
    EXPECT_EQ(r[1]->text, "");
    ASSERT_EQ(q.size(), 52u);
    EXPECT_FLOAT_EQ(q[25].left, 0);
    EXPECT_FLOAT_EQ(q[51].left, 150);
    EXPECT_EQ(q[51].texture, q[25].texture);
}

// 600 is halved to 300, still over 256, and again to 150. The four quarters are the same 25
// letters and share one row, drawn four times.
TEST_F(FontQuadTest, HalvesStillTooWideAreSplitAgain) {
    loadLatin();
    const std::string text(100, 'A'); // 600 wide: quarters of 150
    const std::vector<DrawnQuad> q = drawsOf(0, text);
    ASSERT_EQ(q.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(q[i].left, float(150 * i)) << i;
    EXPECT_EQ(rows()[0]->text, std::string(25, 'A'));
}

// The constructor reads the setting, so the font is made anew after a change. The 2 found after
// the first font is the default. A negative value is raised to 0, which still holds a row during
// the frame it was used in.
TEST_F(FontQuadTest, TheTimeToLiveComesFromTheUserConfiguration) {
    font();
    EXPECT_EQ(config().getInt("FontQuad", "cacheTTLframes"), 2);
    fontObject.reset();
    config().setInt("FontQuad", "cacheTTLframes", 7);
    EXPECT_EQ(font().cacheTTLframes, 7);
    fontObject.reset();
    config().setInt("FontQuad", "cacheTTLframes", -5);
    EXPECT_EQ(font().cacheTTLframes, 0);
}

TEST_F(FontQuadTest, TheDestructorReportsTheCache) {
    loadABC();
    // Outside release mode the destructor lists the rows after its summary, empty ones included.
    root.root->releaseMode = false;
    drawAt(0, 0, 0, "ABCA");
    drawAt(0, 0, 0, "CBBA");
    fontObject.reset();
    const std::vector<std::string> lines = logMessages("FontQuad::~FontQuad");
    ASSERT_EQ(lines.size(), 1u + 28u); // 256 / 9 rows of 8-pixel lines
    EXPECT_EQ(lines[0], "Cache usage: 1 textures (28 entries).");
    EXPECT_EQ(lines[1], "Contents: ABCA");
    EXPECT_EQ(lines[2], "Contents: CBBA");
    EXPECT_EQ(lines[3], "Contents: ");

    // The log keeps the earlier lines, so one more means a summary without a list; this font drew
    // nothing and had no rows.
    root.root->releaseMode = true;
    loadABC();
    fontObject.reset();
    EXPECT_EQ(logMessages("FontQuad::~FontQuad").size(), lines.size() + 1);
}

// ---------------------------------------------------------------------------------------
// Shadows

TEST_F(FontQuadTest, TheShadowIsDrawnFirstWhenTheGraphicsWantIt) {
    loadLatin();
    Renderable r;
    r.position = D3DXVECTOR3(10, 20, 0);
    r.color = 0xFFFF0000;
    r.invalidate();
    // The two glyphs are drawn once without the shadow and twice with it. The offset (2, -3) puts
    // the shadow at 10 + 2 = 12 and 20 - 3 = 17, to the right and below, as y runs up.
    for (bool shadows : {false, true}) {
        graphics->bTextShadows = shadows;
        plat::null::clearDrawRecords();
        font().drawTextWithShadow(r, FONT_NO_CACHE, "AB", 2, -3, 0, 0x80000000);
        const std::vector<DrawnQuad> q = drawnQuads();
        ASSERT_EQ(q.size(), shadows ? 4u : 2u);
        if (shadows) {
            EXPECT_FLOAT_EQ(q[0].left, 12);
            EXPECT_FLOAT_EQ(q[0].top, 17);
            EXPECT_EQ(q[0].colour, 0x80000000u);
        }
        // The text's first glyph in both rounds: index 0 of two quads, or 2 of four.
        const DrawnQuad& text = q[q.size() - 2];
        EXPECT_FLOAT_EQ(text.left, 10);
        EXPECT_FLOAT_EQ(text.top, 20);
        EXPECT_EQ(text.colour, 0xFFFF0000u);
        EXPECT_EQ(r.position, D3DXVECTOR3(10, 20, 0));
        EXPECT_EQ(r.color, UColor(0xFFFF0000));
    }

    graphics->bTextShadows = true;
    plat::null::clearDrawRecords();
    font().drawTextWithShadowAt(30, 40, 0, 0xFF00FF00, FONT_NO_CACHE, "A", 1, -1, 0, 0xFF000000);
    const std::vector<DrawnQuad> q = drawnQuads();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_FLOAT_EQ(q[0].left, 31);
    EXPECT_FLOAT_EQ(q[0].top, 39);
    EXPECT_EQ(q[1].colour, 0xFF00FF00u);
}

} // namespace
