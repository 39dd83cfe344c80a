// The code-page font textures of the Japanese and Korean texts: the glyphs the text
// generator listed, in its code order, rendered from a CJK face into textures that
// the small, small outlined, medium and large fonts add from code 256 on, with the
// cell heights, stroke weight and look of the Latin textures they join. Each code
// page gets an archive of its own beside the main one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../Manifest.h"
#include "FontRaster.h"

namespace datagen {

// How a Latin font texture (by resource name, any of a font's textures) draws its
// letters: face file, pixel size, cell frame and the texture's size; all empty for
// an unknown name.
struct LatinFace {
    std::string file;
    int pixelSize = 0;
    fonts::CellMetrics metrics;
    int textureWidth = 0;
    int textureHeight = 0;
};
LatinFace latinFace(const std::string& textureName);

// The characters of a glyph list file (one a line, UTF-8), in code order; false with
// `why` for a malformed line, an ASCII character, a repeated one or too many.
bool parseGlyphList(const std::string& content, std::vector<uint32_t>& glyphs, std::string* why);

// Problems that stop the code page: it has no faces (Japanese: IPA Gothic, Korean:
// Nanum Gothic), or a character neither they nor the Latin fonts' faces have. A
// character the CJK face lacks (a Latin letter, the trade-mark sign) is drawn from
// the Latin font's face, as the Latin font draws it.
std::vector<std::string> checkCodePage(const std::string& codePage, const std::vector<uint32_t>& glyphs);

// The four fonts' textures "gfx/font/<code page>/font-small-<i>.tga" and so on, named
// "fontSmallCodepageTex<i>" and so on, i from 1, with as many textures each as its
// glyphs need, none with a side longer than the longest of the Latin texture it
// continues; none for an empty list. The code page must have passed checkCodePage.
void addCodePageFontTextures(Manifest& m, const std::string& codePage, const std::vector<uint32_t>& glyphs);

// The cells of a code page's glyphs in the font that continues the Latin texture
// `latinTexture` (the first texture of one of the four), as its textures hold them;
// with `widened` false, as the face draws them without the heavier stems. Empty for
// an unknown code page or texture.
std::vector<fonts::Cell> codePageCells(const std::string& codePage, const std::string& latinTexture,
                                       const std::vector<uint32_t>& glyphs, bool widened = true);

// The archive of a code page beside the main archive `mainArchive`.
std::string codePageArchiveName(const std::string& mainArchive, const std::string& codePage);

} // namespace datagen
