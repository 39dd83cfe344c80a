// The Japanese and Korean font glyphs: the built code-page archives mounted and read
// the way the loader reads them, the glyphs joined to the Latin fonts from code 256
// on as the loader joins them, and the tool's own handling of glyph lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Canvas.h"
#include "GlyphCode.h"
#include "Manifest.h"
#include "Pipeline.h"
#include "SkinFile.h"
#include "engine/core/FileManager.h"
#include "engine/core/FileStream.h"
#include "engine/media/FontQuad.h"
#include "engine/media/Quad.h"
#include "fonts/CodePageFonts.h"
#include "fonts/FontRaster.h"
#include "language/Language.h"
#include "media/TextureFixture.h"
#include "support/FileText.h"

namespace {

using datagen::Manifest;
using datagen::TextureSpec;

const std::string kDataDir = QEL_DATA_DIR;

// A font that takes code-page glyphs, as the loader builds it.
struct FontCase {
    const char* label;
    const char* fileStem; // "gfx/font/<code page>/<stem>-<i>.tga"
    const char* resource; // "<resource><i>"
    int flags;
    std::vector<std::string> latinTextures;
    int defaultWidth;
    int spacing;
    bool outline;

    std::string file(const std::string& codePage, int i) const {
        return "gfx/font/" + codePage + "/" + fileStem + "-" + std::to_string(i) + ".tga";
    }
    std::string name(int i) const { return resource + std::to_string(i); }
};

const FontCase kFonts[] = {
    {"Small", "font-small", "fontSmallCodepageTex", 10, {"fontSmallTex"}, 3, 1, false},
    {"SmallOutline", "font-small-outline", "fontSmallOutlineCodepageTex", 10, {"fontSmallOutlineTex"}, 3, -1, true},
    {"Medium", "font-medium", "fontMediumCodepageTex", 10, {"fontMediumTex"}, 6, 0, false},
    {"Large", "font-large", "fontLargeCodepageTex", 2, {"fontLargeTex1", "fontLargeTex2", "fontLargeTex3"}, 16, 1,
     false},
};

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Every texture of a manifest drawn, as archive files.
std::vector<WadFile> drawn(const Manifest& m) {
    std::vector<WadFile> out;
    for (const TextureSpec& t : m.textures) {
        datagen::Canvas canvas(t.width, t.height);
        t.draw(canvas, t);
        out.push_back({t.path, canvas.toTga()});
        out.push_back({t.path + ".ini", bytesOf(datagen::skinFileText(t.frames))});
    }
    return out;
}

// A text glyph-coded as the generator codes it, with the glyphs it needs.
struct CodedText {
    std::string bytes;
    std::vector<uint32_t> glyphs;

    CodedText(const std::string& utf8, int row) {
        langgen::LanguageTexts language;
        language.row = row;
        langgen::Text text;
        text.present = true;
        text.bytes = utf8;
        language.texts.push_back(text);
        langgen::GlyphList list;
        langgen::Diagnostics diag;
        langgen::glyphCodeRow(language, list, diag);
        EXPECT_TRUE(diag.errors.empty());
        bytes = language.texts[0].bytes;
        for (long cp : list.characters) glyphs.push_back(uint32_t(cp));
    }
};

class CodePageFontTest : public test::TextureFixture {
protected:
    void TearDown() override {
        font.reset();
        TextureFixture::TearDown();
    }

    // The font with its Latin textures and composites, as the loader makes it.
    FontQuad& latinFont(const FontCase& c, const Manifest& latin) {
        font = std::make_unique<FontQuad>();
        font->defaultWidth = c.defaultWidth;
        font->spacing = c.spacing;
        for (size_t i = 0; i < c.latinTextures.size(); ++i) {
            const TextureSpec* t = latin.findTexture(c.latinTextures[i]);
            font->addSourceTexture(load(t->path, t->flags), i == 0 ? uint16_t(0) : FontQuad::CONTINUE_CODES);
        }
        font->setupComposites();
        return *font;
    }

    // The code-page step of the loader: "<pattern>1", "<pattern>2", … until one is
    // missing, the first from code 256. The number of textures added.
    int addCodePage(const FontCase& c, const std::string& codePage) {
        int i = 1;
        for (; files->exists(c.file(codePage, i)); ++i) {
            Texture* t = load(c.file(codePage, i), c.flags);
            EXPECT_LE(t->realWidth, 512);
            EXPECT_LE(t->realHeight, 512);
            font->addSourceTexture(t, i == 1 ? uint16_t(256) : FontQuad::CONTINUE_CODES);
        }
        return i - 1;
    }

    // The alpha across the middle row of a glyph's ink, in pixels of full cover:
    // the width of a vertical stroke there (with its outline, in an outlined font).
    static double middleRowCover(const Quad* q) {
        const PixelRect& r = q->pixelRect;
        int top = r.bottom, bottom = r.top;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (texel(q->pTexture, x, y) >> 24) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y + 1);
                }
        double cover = 0;
        for (int x = r.left; x < r.right; ++x)
            cover += double(texel(q->pTexture, x, (top + bottom) / 2) >> 24) / 255.0;
        return cover;
    }

    static int strongestAlpha(const Quad* q) {
        int strongest = 0;
        for (int y = 0; y < q->pixelRect.height(); ++y)
            for (int x = 0; x < q->pixelRect.width(); ++x)
                strongest = std::max(strongest, int(texel(q->pTexture, q->pixelRect.left + x, q->pixelRect.top + y) >> 24));
        return strongest;
    }

    // Opaque pixels of a glyph that are dark.
    static int darkPixels(const Quad* q) {
        int dark = 0;
        for (int y = 0; y < q->pixelRect.height(); ++y)
            for (int x = 0; x < q->pixelRect.width(); ++x) {
                const UColor p = texel(q->pTexture, q->pixelRect.left + x, q->pixelRect.top + y);
                dark += (p >> 24) >= 250 && std::max({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}) <= 60;
            }
        return dark;
    }

    std::unique_ptr<FontQuad> font;
};

struct PageCase {
    const char* codePage;
    int row;
    const char* text; // UTF-8
    uint32_t stroke;  // a character of one plain vertical stroke
};

const PageCase kPages[] = {
    // "ハイスコア：%d点" and "최고 점수: %d점"; 丨 and ㅣ
    {"Japanese", 5, "\xE3\x83\x8F\xE3\x82\xA4\xE3\x82\xB9\xE3\x82\xB3\xE3\x82\xA2\xEF\xBC\x9A%d\xE7\x82\xB9", 0x4E28},
    {"Korean", 6, "\xEC\xB5\x9C\xEA\xB3\xA0 \xEC\xA0\x90\xEC\x88\x98: %d\xEC\xA0\x90", 0x3163},
};

void PrintTo(const PageCase& c, std::ostream* out) { *out << c.codePage; }

struct PageName {
    std::string operator()(const ::testing::TestParamInfo<PageCase>& info) const { return info.param.codePage; }
};

// The glyph list the generator made for the code page in this build.
void builtGlyphList(const std::string& codePage, std::vector<uint32_t>& glyphs) {
    std::string why;
    ASSERT_TRUE(datagen::parseGlyphList(test::slurp(kDataDir + "/generated/language/" + codePage + ".glyphs"),
                                        glyphs, &why))
        << why;
}

class CodePageArchiveTest : public CodePageFontTest, public ::testing::WithParamInterface<PageCase> {};
INSTANTIATE_TEST_SUITE_P(CodePages, CodePageArchiveTest, ::testing::ValuesIn(kPages), PageName());

// The archive the build made from the generator's glyph list: each font finds its
// textures the way the loader looks for them, with one skin per glyph in code
// order, and the archive holds exactly the files the tool makes from that list.
TEST_P(CodePageArchiveTest, TheBuiltArchiveHoldsEveryGlyphOfTheList) {
    const std::string codePage = GetParam().codePage;
    std::vector<uint32_t> glyphs;
    ASSERT_NO_FATAL_FAILURE(builtGlyphList(codePage, glyphs));
    const std::string archive = datagen::codePageArchiveName(kDataDir + "/TQZ.dat", codePage);
    ASSERT_TRUE(std::filesystem::exists(archive)) << archive << " was not built";
    files->useWad(archive);

    Manifest m;
    datagen::addCodePageFontTextures(m, codePage, glyphs);
    size_t textures = 0;
    for (const FontCase& c : kFonts) {
        font = std::make_unique<FontQuad>();
        const int added = addCodePage(c, codePage);
        textures += size_t(added);
        EXPECT_EQ(added > 0, !glyphs.empty()) << c.label;
        if (added) {
            EXPECT_EQ(font->nextSymbolToLoad, 256 + glyphs.size()) << c.label;
        }
        for (int i = 1; i <= added; ++i) {
            const TextureSpec* t = m.findTexture(c.name(i));
            ASSERT_NE(t, nullptr) << c.name(i);
            EXPECT_EQ(t->path, c.file(codePage, i));
            EXPECT_EQ(t->flags, c.flags);
        }
    }
    EXPECT_EQ(textures, m.textures.size());

    const datagen::BuildResult again = datagen::buildFiles(m, 2, false);
    ASSERT_TRUE(again.problems.empty());
    DiskFileStream in(archive, DiskFileStream::READ);
    wad::Directory directory;
    ASSERT_EQ(wad::readDirectory(in, in.size, archive, directory), wad::DirectoryStatus::Ok) << directory.problem;
    EXPECT_EQ(directory.entries.size(), again.files.size());
    for (const datagen::OutputFile& f : again.files) {
        uint32_t size = 0;
        std::unique_ptr<FileStream> entry = files->open(f.path, &size);
        std::vector<uint8_t> bytes(size);
        ASSERT_TRUE(entry && (size == 0 || entry->read(bytes.data(), size) == int32_t(size))) << f.path;
        EXPECT_TRUE(bytes == f.bytes) << f.path << " differs from what the tool makes";
    }
}

// The program's own texts of the language: with the built archives mounted, each
// font as the loader makes it has a glyph for every character of every text.
TEST_P(CodePageArchiveTest, EveryTextOfTheLanguageHasItsGlyphsInTheBuiltFonts) {
    const PageCase& page = GetParam();
    const std::string archive = kDataDir + "/TQZ.dat";
    ASSERT_TRUE(std::filesystem::exists(archive)) << archive << " was not built";
    files->useWad(archive);
    files->useWad(datagen::codePageArchiveName(archive, page.codePage));
    Manifest latin;
    datagen::addFontTextures(latin);
    const Language language;
    for (const FontCase& c : kFonts) {
        FontQuad& f = latinFont(c, latin);
        addCodePage(c, page.codePage);
        int missing = 0;
        for (int key = 0; key < Language::STRING_MAX; ++key) {
            const std::string text = language.text(page.row, key);
            for (int i = 0; i < int(text.size()); ++i) {
                const uint16_t code = FontQuad::nextChar(text, i);
                if (code == ' ' || code == 0x1E || (code < FontQuad::NUMSYMBOLS && f.symbolData[code].pQuad)) continue;
                if (++missing <= 5) ADD_FAILURE() << c.label << ": no glyph for code " << code << " of text " << key;
            }
        }
        EXPECT_EQ(missing, 0) << c.label;
    }
}

// A text of the language drawn with each font: the Latin font keeps its line height,
// every character of the text has a glyph of that height with ink, and only the
// outlined font rings its glyphs in dark.
TEST_P(CodePageArchiveTest, ATextOfTheLanguageHasItsGlyphs) {
    const PageCase& page = GetParam();
    const CodedText text(page.text, page.row);
    Manifest latin, codePageFonts;
    datagen::addFontTextures(latin);
    datagen::addCodePageFontTextures(codePageFonts, page.codePage, text.glyphs);
    std::vector<WadFile> archive = drawn(latin);
    for (WadFile& f : drawn(codePageFonts)) archive.push_back(std::move(f));
    mount(archive);

    for (const FontCase& c : kFonts) {
        FontQuad& f = latinFont(c, latin);
        const int lineHeight = f.lineHeight;
        EXPECT_EQ(addCodePage(c, page.codePage), 1) << c.label;
        EXPECT_EQ(f.nextSymbolToLoad, 256 + text.glyphs.size()) << c.label;
        EXPECT_EQ(f.lineHeight, lineHeight) << c.label;
        int glyphCodes = 0;
        for (int i = 0; i < int(text.bytes.size()); ++i) {
            const uint16_t code = FontQuad::nextChar(text.bytes, i);
            if (code == ' ') continue;
            const Quad* q = code < FontQuad::NUMSYMBOLS ? f.symbolData[code].pQuad : nullptr;
            ASSERT_NE(q, nullptr) << c.label << " code " << code;
            if (code < 256) continue;
            ++glyphCodes;
            EXPECT_EQ(int(q->height), lineHeight) << c.label << " code " << code;
            EXPECT_GE(strongestAlpha(q), 192) << c.label << " code " << code;
            EXPECT_EQ(darkPixels(q) > 0, c.outline) << c.label << " code " << code;
        }
        EXPECT_EQ(size_t(glyphCodes), std::string(page.codePage) == "Japanese" ? 7u : 5u) << c.label;
    }
}

// The game's default 256 × 256 texture rule.
class CodePageUnderTheTextureRuleTest : public CodePageArchiveTest {
protected:
    CodePageUnderTheTextureRuleTest() { simulate256 = true; }
};
INSTANTIATE_TEST_SUITE_P(CodePages, CodePageUnderTheTextureRuleTest, ::testing::ValuesIn(kPages), PageName());

// The built fonts under that rule: no code-page texture is halved more often than
// the Latin texture whose cells it continues (the small, outlined and medium ones
// never are), so its glyphs keep the Latin glyphs' detail and a font whose Latin
// textures keep the glyph cache still has it once the code page has joined.
TEST_P(CodePageUnderTheTextureRuleTest, CodePageTexturesAreHalvedNoMoreThanTheLatinOnes) {
    const std::string codePage = GetParam().codePage;
    const std::string archive = kDataDir + "/TQZ.dat";
    ASSERT_TRUE(std::filesystem::exists(archive)) << archive << " was not built";
    files->useWad(archive);
    files->useWad(datagen::codePageArchiveName(archive, codePage));
    Manifest latin;
    datagen::addFontTextures(latin);
    for (const FontCase& c : kFonts) {
        FontQuad& f = latinFont(c, latin);
        const int latinScale = textures.front()->scaleFactor;
        EXPECT_EQ(latinScale, std::string(c.label) == "Large" ? 2 : 1) << c.label;
        const bool cached = f.bUseCache;
        const size_t latinCount = textures.size();
        ASSERT_GT(addCodePage(c, codePage), 0) << c.label;
        for (size_t i = latinCount; i < textures.size(); ++i)
            EXPECT_LE(textures[i]->scaleFactor, latinScale) << c.label << " code-page texture " << i - latinCount + 1;
        EXPECT_EQ(f.bUseCache, cached) << c.label;
        font.reset();
        textures.clear();
    }
}

// Weight: in every font a plain vertical stroke of the code page is as heavy as the
// Latin 'l' beside it (within a fifth of a pixel), in the regular and the bold
// faces, thickened where the face draws lighter than the Latin one.
TEST_P(CodePageArchiveTest, AVerticalStrokeIsAsHeavyAsTheLatinL) {
    const PageCase& page = GetParam();
    Manifest latin, codePageFonts;
    datagen::addFontTextures(latin);
    datagen::addCodePageFontTextures(codePageFonts, page.codePage, {page.stroke});
    std::vector<WadFile> archive = drawn(latin);
    for (WadFile& f : drawn(codePageFonts)) archive.push_back(std::move(f));
    mount(archive);
    for (const FontCase& c : kFonts) {
        FontQuad& f = latinFont(c, latin);
        ASSERT_EQ(addCodePage(c, page.codePage), 1) << c.label;
        const double l = middleRowCover(f.symbolData['l'].pQuad);
        EXPECT_NEAR(middleRowCover(f.symbolData[256].pQuad), l, 0.2) << c.label;
    }
}

std::string rowText(const datagen::fonts::Cell& cell, int row) {
    std::string text;
    for (int x = 0; x < cell.width; ++x) text += (x ? " " : "") + std::to_string(cell.at(x, row));
    return text;
}

// Weight never at the cost of shape: over the whole code page of the language, in
// every font, no glyph crosses fewer separate strokes along any of its rows than the
// face drawn without the heavier stems (the two close stems of ㅔ in 세 stay two in
// small text). The built archive holds these cells, as the first test shows.
TEST_P(CodePageArchiveTest, HeavierStemsKeepEveryStrokeOfTheFaceApart) {
    const std::string codePage = GetParam().codePage;
    std::vector<uint32_t> glyphs;
    ASSERT_NO_FATAL_FAILURE(builtGlyphList(codePage, glyphs));
    ASSERT_FALSE(glyphs.empty());
    for (const FontCase& c : kFonts) {
        const auto drawn = datagen::codePageCells(codePage, c.latinTextures[0], glyphs);
        const auto face = datagen::codePageCells(codePage, c.latinTextures[0], glyphs, false);
        ASSERT_EQ(drawn.size(), glyphs.size()) << c.label;
        ASSERT_EQ(face.size(), glyphs.size()) << c.label;
        int merged = 0;
        for (size_t g = 0; g < glyphs.size(); ++g) {
            ASSERT_EQ(drawn[g].height, face[g].height) << c.label;
            for (int row = 0; row < face[g].height; ++row) {
                const int strokes = datagen::fonts::strokesAlong(drawn[g], row);
                const int apart = datagen::fonts::strokesAlong(face[g], row);
                if (strokes >= apart) continue;
                if (++merged <= 5)
                    ADD_FAILURE() << c.label << " U+" << std::hex << glyphs[g] << std::dec << " row " << row << ": "
                                  << strokes << " strokes, the face has " << apart << ": " << rowText(drawn[g], row)
                                  << " against " << rowText(face[g], row);
                break;
            }
        }
        EXPECT_EQ(merged, 0) << c.label << ": glyphs whose strokes run together";
    }
}

// The first `count` ideographs from U+4E00 that the Japanese faces have.
std::vector<uint32_t> japaneseIdeographs(size_t count) {
    std::vector<uint32_t> candidates;
    for (uint32_t cp = 0x4E00; cp < 0x4E00 + 2 * count; ++cp) candidates.push_back(cp);
    std::set<uint32_t> missing;
    for (const std::string& problem : datagen::checkCodePage("Japanese", candidates))
        missing.insert(uint32_t(std::stoul(problem.substr(problem.rfind("U+") + 2), nullptr, 16)));
    std::vector<uint32_t> glyphs;
    for (uint32_t cp : candidates)
        if (!missing.count(cp) && glyphs.size() < count) glyphs.push_back(cp);
    return glyphs;
}

// A full code page: the glyphs spread over several textures, none with a side longer
// than the longest of the Latin texture it continues (256 for all but the large
// font), one skin per glyph across them.
TEST(CodePageFontFilesTest, AFullCodePageIsSplitIntoNumberedTextures) {
    const std::vector<uint32_t> glyphs = japaneseIdeographs(768);
    ASSERT_EQ(glyphs.size(), 768u);
    ASSERT_TRUE(datagen::checkCodePage("Japanese", glyphs).empty());
    Manifest m, latin;
    datagen::addCodePageFontTextures(m, "Japanese", glyphs);
    datagen::addFontTextures(latin);
    EXPECT_TRUE(datagen::checkManifest(m).empty());
    for (const FontCase& c : kFonts) {
        const TextureSpec* first = latin.findTexture(c.latinTextures[0]);
        const int side = std::max(first->width, first->height);
        EXPECT_EQ(side, std::string(c.label) == "Large" ? 512 : 256) << c.label;
        size_t frames = 0;
        int textures = 0;
        for (const TextureSpec* t; (t = m.findTexture(c.name(textures + 1)));) {
            ++textures;
            EXPECT_EQ(t->path, c.file("Japanese", textures));
            EXPECT_LE(t->width, side) << t->path;
            EXPECT_LE(t->height, side) << t->path;
            frames += t->frames.size();
        }
        EXPECT_EQ(frames, 768u) << c.label;
        EXPECT_GE(textures, std::string(c.label) == "Large" ? 4 : 2) << c.label;
    }
}

TEST(CodePageFontFilesTest, GlyphLists) {
    struct Case {
        std::string content;
        std::vector<uint32_t> glyphs; // empty with an error
        const char* error;
    } cases[] = {
        {"", {}, nullptr},
        {"\xE6\x97\xA5\n\xC3\xA9\n\xF0\x9F\x98\x80\n", {0x65E5, 0xE9, 0x1F600}, nullptr},
        {"\xE6\x97\xA5", {0x65E5}, nullptr},
        {"\xE6\x97\xA5\nA\n", {}, "line 2: an ASCII character needs no glyph"},
        {"\xE6\x97\xA5\xE6\x97\xA5\n", {}, "line 1: not one UTF-8 character"},
        {"\xE6\x97\n", {}, "line 1: not one UTF-8 character"},
        {"\xE6\x97\xA5\n\n", {}, "line 2: not one UTF-8 character"},
        {"\xE6\x97\xA5\n\xE6\x97\xA5\n", {}, "line 2: U+65E5 is listed twice"},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> glyphs{1, 2};
        std::string why;
        EXPECT_EQ(datagen::parseGlyphList(c.content, glyphs, &why), c.error == nullptr) << c.content;
        EXPECT_EQ(glyphs, c.glyphs) << c.content;
        if (c.error) {
            EXPECT_EQ(why, c.error);
        }
    }
    std::string full;
    for (uint32_t cp = 0x4E00; cp < 0x4E00 + 769; ++cp)
        full += {char(0xE0 | (cp >> 12)), char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F)), '\n'};
    std::string why;
    std::vector<uint32_t> glyphs;
    EXPECT_FALSE(datagen::parseGlyphList(full, glyphs, &why));
    EXPECT_EQ(why, "line 769: more than 768 glyphs");
}

// What counts as separate strokes along a row: ink from a fifth of full cover on,
// two strokes where the cover between them falls to two thirds of the fainter one.
TEST(CodePageFontFilesTest, StrokesAlongARow) {
    struct Case {
        std::vector<uint8_t> row;
        int strokes;
    } cases[] = {
        {{0, 0, 0}, 0},
        {{0, 50, 0}, 0},                     // too faint to be ink
        {{0, 51, 0}, 1},
        {{255}, 1},
        {{40, 120, 255, 120, 40}, 1},        // one stroke's soft edges
        {{116, 68, 132, 56}, 2},             // the small face's ㅔ
        {{116, 124, 132, 112}, 1},           // the same, run together
        {{255, 170, 255}, 2},                // a dip to two thirds still parts them
        {{255, 171, 255}, 1},
        {{90, 60, 255}, 2},                  // two thirds of the fainter one
        {{90, 61, 255}, 1},
        {{255, 0, 40, 0, 255}, 2},           // a faint speck between is no stroke
        {{255, 0, 255, 0, 255, 0, 255}, 4},
        {{200, 255, 180, 120, 200, 255}, 2}, // the dip counts from each side's top
    };
    for (const Case& c : cases) {
        datagen::fonts::Cell cell;
        cell.width = int(c.row.size());
        cell.height = 2;
        cell.coverage = c.row;
        cell.coverage.insert(cell.coverage.end(), c.row.size(), 0);
        EXPECT_EQ(datagen::fonts::strokesAlong(cell, 0), c.strokes) << ::testing::PrintToString(c.row);
        EXPECT_EQ(datagen::fonts::strokesAlong(cell, 1), 0);
    }
}

TEST(CodePageFontFilesTest, CharactersThatNoFaceHasStopTheCodePage) {
    // é and ™ are not in every CJK face: the Latin faces draw them.
    EXPECT_TRUE(datagen::checkCodePage("Japanese", {0x65E5, 0xE9, 0x2122}).empty());
    EXPECT_TRUE(datagen::checkCodePage("Korean", {0xD55C, 0xE9, 0x2122}).empty());
    const std::vector<std::string> problems = datagen::checkCodePage("Korean", {0xD55C, 0x10FFFD});
    ASSERT_FALSE(problems.empty());
    EXPECT_NE(problems[0].find("has a glyph for U+10FFFD"), std::string::npos) << problems[0];
    EXPECT_EQ(datagen::checkCodePage("Thai", {0x0E01}), std::vector<std::string>{"code page 'Thai' has no font faces"});
}

} // namespace
