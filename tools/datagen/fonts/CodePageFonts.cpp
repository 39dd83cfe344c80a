#include "CodePageFonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>

#include "../Canvas.h"
#include "FontAtlas.h"
#include "TextSource.h"

namespace datagen {

namespace {

using namespace fonts;

constexpr size_t kGlyphBudget = 768; // codes 256 to 1023
constexpr int kGap = 1; // the atlas keeps a free pixel between cells
constexpr double kWideningStep = 1.0 / 16; // pixels

// One code-page font: the Latin texture whose cells it continues and what it loads as.
struct Style {
    const char* latinTexture;
    const char* file; // "gfx/font/<code page>/<file>-<i>.tga"
    const char* name; // "<name><i>"
    int flags;
    bool bold;
    bool outline;
};
constexpr Style kStyles[] = {
    {"fontSmallTex", "font-small", "fontSmallCodepageTex", 10, false, false},
    {"fontSmallOutlineTex", "font-small-outline", "fontSmallOutlineCodepageTex", 10, true, true},
    {"fontMediumTex", "font-medium", "fontMediumCodepageTex", 10, true, false},
    {"fontLargeTex1", "font-large", "fontLargeCodepageTex", 2, true, false},
};

struct Faces {
    const char* codePage;
    const char* regular;
    const char* bold;
    // A character of one plain vertical stroke, held against the Latin font's 'l'.
    uint32_t verticalStroke;
};
// Debian's IPA Gothic has no bold cut: its bold is the regular one thickened.
constexpr Faces kFaces[] = {
    {"Japanese", "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
     "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", 0x4E28},
    {"Korean", "/usr/share/fonts/truetype/nanum/NanumGothic.ttf",
     "/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf", 0x3163},
};

// What the face's vertical strokes lack of the Latin face's at their sizes; never
// thinner. The horizontal ones keep the face's hinted whole pixels: the Hangul and
// the ideographs stack them too tightly at these sizes to take more.
double missingStemWidth(const FaceRaster& latin, const FaceRaster& face, const Faces& faces) {
    return std::max(0.0, latin.stemWidth('l') - face.stemWidth(faces.verticalStroke));
}

// A widened cell that has as many separate strokes along every row as the face's own.
bool keepsStrokesApart(const Cell& plain, const Cell& widened) {
    for (int row = 0; row < plain.height; ++row)
        if (strokesAlong(widened, row) < strokesAlong(plain, row)) return false;
    return true;
}

// A face opened for its tables only, without a size.
class FaceFile {
public:
    explicit FaceFile(const std::string& path) {
        if (FT_Init_FreeType(&library_) == 0 && FT_New_Face(library_, path.c_str(), 0, &face_) != 0)
            face_ = nullptr;
    }
    ~FaceFile() {
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
    }
    FaceFile(const FaceFile&) = delete;
    FaceFile& operator=(const FaceFile&) = delete;

    bool ok() const { return face_ != nullptr; }
    bool has(uint32_t codepoint) const { return FT_Get_Char_Index(face_, codepoint) != 0; }
    // The line's extent in em units: ascender above the baseline, descender below (> 0).
    double ascender() const { return double(face_->ascender) / face_->units_per_EM; }
    double descender() const { return -double(face_->descender) / face_->units_per_EM; }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

std::string codePointName(uint32_t cp) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "U+%04X", unsigned(cp));
    return buf;
}

// The frame of the code-page glyphs inside the Latin cell: the face's whole line
// (ascender to descender) fills the cell between the outline pads, so ink never
// leaves the cell and the line height of the font stays the Latin one.
struct Fit {
    int pixelSize = 0;
    CellMetrics metrics;
};
Fit fitInto(const CellMetrics& latin, const FaceFile& face) {
    Fit fit;
    const int room = latin.height - 2 * latin.pad;
    fit.pixelSize = std::max(1, int(std::floor(room / (face.ascender() + face.descender()))));
    fit.metrics = latin;
    fit.metrics.baseline = latin.pad + int(std::lround(fit.pixelSize * face.ascender()));
    return fit;
}

// The glyphs of one texture: as many whole rows of the widest cell as fit a square
// of `side`.
size_t glyphsPerTexture(const std::vector<Cell>& cells, int height, int side) {
    int widest = 1;
    for (const Cell& cell : cells) widest = std::max(widest, cell.width);
    const size_t columns = size_t((side + kGap) / (widest + kGap));
    const size_t rows = size_t((side + kGap) / (height + kGap));
    return std::max<size_t>(1, columns * rows);
}

const Faces* facesOf(const std::string& codePage) {
    for (const Faces& f : kFaces)
        if (codePage == f.codePage) return &f;
    return nullptr;
}

// The glyphs' cells in one font. Widened, each glyph's vertical strokes take as much
// of what they lack of the Latin ones as keeps every gap that the face leaves between
// strokes along its rows: where the whole would close one (the two close stems of ㅔ
// in the small font), less, down to none.
std::vector<Cell> cellsOf(const Faces& faces, const Style& style, const LatinFace& latin,
                          const std::vector<uint32_t>& glyphs, bool widened) {
    const std::string path = style.bold ? faces.bold : faces.regular;
    const FaceFile file(path);
    const Fit fit = fitInto(latin.metrics, file);
    const FaceRaster latinRaster(latin.file, latin.pixelSize);
    // Every widening from the whole down to none, the widest first.
    std::vector<std::unique_ptr<FaceRaster>> ladder;
    ladder.push_back(std::make_unique<FaceRaster>(path, fit.pixelSize));
    if (widened) {
        const double whole = missingStemWidth(latinRaster, *ladder.front(), faces);
        for (double w = kWideningStep; w < whole; w += kWideningStep)
            ladder.push_back(std::make_unique<FaceRaster>(path, fit.pixelSize, w));
        if (whole > 0) ladder.push_back(std::make_unique<FaceRaster>(path, fit.pixelSize, whole));
    }
    std::reverse(ladder.begin(), ladder.end());
    std::vector<Cell> cells;
    cells.reserve(glyphs.size());
    for (uint32_t cp : glyphs) {
        if (!file.has(cp)) {
            cells.push_back(characterCell(latinRaster, cp, latin.metrics));
            continue;
        }
        const Cell plain = characterCell(*ladder.back(), cp, fit.metrics);
        Cell cell = plain;
        for (size_t i = 0; i + 1 < ladder.size(); ++i) {
            Cell wider = characterCell(*ladder[i], cp, fit.metrics);
            if (keepsStrokesApart(plain, wider)) {
                cell = std::move(wider);
                break;
            }
        }
        cells.push_back(std::move(cell));
    }
    return cells;
}

const Style* styleOf(const std::string& latinTexture) {
    for (const Style& style : kStyles)
        if (latinTexture == style.latinTexture) return &style;
    return nullptr;
}

} // namespace

bool parseGlyphList(const std::string& content, std::vector<uint32_t>& glyphs, std::string* why) {
    glyphs.clear();
    std::set<uint32_t> seen;
    size_t start = 0;
    int line = 0;
    auto fail = [&](const std::string& what) {
        if (why) *why = "line " + std::to_string(line) + ": " + what;
        glyphs.clear();
        return false;
    };
    while (start < content.size()) {
        ++line;
        size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        const std::string text = content.substr(start, end - start);
        start = end + 1;
        size_t i = 0;
        long cp = 0;
        if (text.empty() || !langgen::nextCodePoint(text, i, cp) || i != text.size())
            return fail("not one UTF-8 character");
        if (cp < 0x80) return fail("an ASCII character needs no glyph");
        if (!seen.insert(uint32_t(cp)).second) return fail(codePointName(uint32_t(cp)) + " is listed twice");
        if (glyphs.size() == kGlyphBudget) return fail("more than 768 glyphs");
        glyphs.push_back(uint32_t(cp));
    }
    return true;
}

std::vector<std::string> checkCodePage(const std::string& codePage, const std::vector<uint32_t>& glyphs) {
    const Faces* faces = facesOf(codePage);
    if (!faces) return {"code page '" + codePage + "' has no font faces"};
    std::set<std::string> problems;
    for (const Style& style : kStyles) {
        const std::string path = style.bold ? faces->bold : faces->regular;
        const FaceFile face(path);
        const LatinFace latin = latinFace(style.latinTexture);
        const FaceFile fallback(latin.file);
        if (!face.ok() || !fallback.ok()) {
            problems.insert(codePage + ": cannot open the font face " + (face.ok() ? latin.file : path));
            continue;
        }
        for (uint32_t cp : glyphs)
            if (!face.has(cp) && !fallback.has(cp))
                problems.insert(codePage + ": neither " + path + " nor " + latin.file + " has a glyph for " +
                                codePointName(cp));
    }
    return {problems.begin(), problems.end()};
}

void addCodePageFontTextures(Manifest& m, const std::string& codePage, const std::vector<uint32_t>& glyphs) {
    const Faces* faces = facesOf(codePage);
    if (glyphs.empty() || !faces) return;
    const auto outline = std::make_shared<OutlineColour>(OutlineColour{palette::ink.r, palette::ink.g, palette::ink.b});
    for (const Style& style : kStyles) {
        const LatinFace latin = latinFace(style.latinTexture);
        const std::vector<Cell> cells = cellsOf(*faces, style, latin, glyphs, true);
        const Fit fit = fitInto(latin.metrics, FaceFile(style.bold ? faces->bold : faces->regular));

        // No side longer than the Latin texture's: a device, or the 256 × 256 rule,
        // that keeps that one whole keeps these whole, and halves them no more.
        const int side = std::max(latin.textureWidth, latin.textureHeight);
        const size_t perTexture = glyphsPerTexture(cells, fit.metrics.height, side);
        for (size_t first = 0, i = 1; first < cells.size(); first += perTexture, ++i) {
            std::vector<GlyphPlan> plans;
            for (size_t g = first; g < std::min(cells.size(), first + perTexture); ++g)
                plans.push_back({int(g), [cell = cells[g]] { return cell; }});
            const auto packed = std::make_shared<const PackedFont>(packFont(plans));
            TextureSpec spec;
            spec.names = {style.name + std::to_string(i)};
            spec.path = "gfx/font/" + codePage + "/" + style.file + "-" + std::to_string(i) + ".tga";
            spec.flags = style.flags;
            spec.width = packed->width;
            spec.height = packed->height;
            spec.frames = packed->frames;
            spec.font = true;
            const OutlineColour* ring = style.outline ? outline.get() : nullptr;
            spec.draw = [packed, outline, ring](Canvas& canvas, const TextureSpec&) { paintFont(canvas, *packed, ring); };
            m.add(std::move(spec));
        }
    }
}

std::vector<fonts::Cell> codePageCells(const std::string& codePage, const std::string& latinTexture,
                                       const std::vector<uint32_t>& glyphs, bool widened) {
    const Faces* faces = facesOf(codePage);
    const Style* style = styleOf(latinTexture);
    if (!faces || !style) return {};
    return cellsOf(*faces, *style, latinFace(latinTexture), glyphs, widened);
}

std::string codePageArchiveName(const std::string& mainArchive, const std::string& codePage) {
    return mainArchive + "." + codePage;
}

} // namespace datagen
