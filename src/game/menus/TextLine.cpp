/*
 * Cuts a text into runs of one colour at its inline markup, or wraps a longer text into lines that
 * are each cut the same way. The wrapping constructor picks the cut positions and hands each piece
 * to the single-line constructor, which appends measured runs as children. Widths are gathered
 * upwards, as a sum over runs and a maximum over lines. Each line is parsed on its own and starts
 * with the unset colour.
 */
#include "game/menus/TextLine.h"

#include <algorithm>
#include <cstdio>

#include "engine/media/FontQuad.h"

namespace {

constexpr char kMarker = 0x1E;
constexpr size_t kMarkupLength = 8; // "{RRGGBB}"

// A marker cut off by the end of the text is as bad as one that does not read.
bool readMarkup(const std::string& markup, unsigned& value) {
    return markup.size() >= kMarkupLength && std::sscanf(markup.c_str(), "{%08x}", &value) == 1;
}

} // namespace

bool TextLine::markupReads(const std::string& text) {
    // Steps over the markup behind each marker, just as the parsing constructor erases it, so a
    // text that passes here does not meet the fatal error there.
    for (size_t marker = text.find(kMarker); marker != std::string::npos;
         marker = text.find(kMarker, marker + 1 + kMarkupLength)) {
        unsigned value = 0;
        if (!readMarkup(text.substr(marker + 1, kMarkupLength), value)) return false;
    }
    return true;
}

TextLineElement::TextLineElement(const std::string& text, FontQuad* font, UColor color)
    : text(text), width(font->measureText(text).width), color(color) {}

TextLineElement::~TextLineElement() = default;

TextLine::TextLine(const std::string& line, FontQuad* font) {
    std::string text = line;
    UColor colour = TextLineElement::kUnsetColor;
    for (;;) {
        const size_t marker = text.find(kMarker);
        if (marker == std::string::npos && text.empty())
            break;
        const std::string run = text.substr(0, marker);
        text = marker == std::string::npos ? std::string() : text.substr(marker + 1);
        if (!run.empty())
            append(new TextLineElement(run, font, colour));
        if (marker == std::string::npos)
            continue;

        const std::string markup = text.substr(0, kMarkupLength);
        text.erase(0, markup.size());
        unsigned value = 0;
        if (!readMarkup(markup, value)) QEL_ERROR("Couldn't extract markup from line '%s'", markup.c_str());
        // The digits carry no alpha, so it is set to opaque: {FF0000} gives 0xFFFF0000. The value
        // 1 stays bare because it means the unset colour.
        colour = value == TextLineElement::kUnsetColor ? UColor(value) : UColor(value | 0xFF000000u);
    }
    for (TextLineElement* run = firstRun(); run; run = nextRun(run))
        width += run->width;
}

TextLine::TextLine(const std::string& wrapped, FontQuad* font, int32_t maxWidth) {
    if (wrapped.empty())
        return;
    // The added blank ends the last word like the others; the final emit drops it again.
    std::string text = wrapped + ' ';
    auto emit = [&](const std::string& line) {
        auto* child = new TextLine(line, font);
        width = std::max(width, child->width);
        append(child);
    };
    while (!text.empty()) {
        long last = -1;
        for (;;) {
            const size_t from = size_t(last + 1);
            const size_t bar = text.find('|', from);
            const size_t blank = text.find(' ', from);
            const long p1 = bar == std::string::npos ? -1 : long(bar);
            const long p2 = blank == std::string::npos ? -1 : long(blank);
            const bool forced = p1 >= 0 && p1 < p2;
            long cut = forced ? p1 : p2;
            if (cut < 0) {
                emit(text.substr(0, text.size() - 1));
                text.clear();
                break;
            }
            // A word wider than the line alone stays whole on a line of its own.
            const bool tooWide = font->measureMarkedText(text.substr(0, size_t(cut))).width > maxWidth;
            // Goes back to the previous blank: when "aa bb" has room for "aa" alone, the cut at 5
            // is too wide, so 2 is used and "bb " remains.
            if (tooWide && last > 0)
                cut = last;
            else if (!forced) {
                last = cut;
                continue;
            }
            emit(text.substr(0, size_t(cut)));
            text.erase(0, size_t(cut) + 1);
            break;
        }
    }
}

TextLine::~TextLine() = default;
