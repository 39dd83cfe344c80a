// Layout of texts longer than a caption: a line cut into colour runs at inline
// colour markup (the byte 0x1E followed by "{RRGGBB}"), or a text word-wrapped at
// blanks and "|" into such lines. It draws nothing; the message box and the message
// viewer read its runs and destroy it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/QelBase.h"
#include "engine/media/UColor.h"

class FontQuad;

// One run of text of one colour; kUnsetColor when no colour was given.
class TextLineElement : public QelBase {
public:
    static constexpr UColor kUnsetColor = 1;

    // Measures the text with the font; the font is not kept.
    TextLineElement(const std::string& text, FontQuad* font, UColor color);
    ~TextLineElement() override;

    std::string text;
    int32_t width = 0;
    UColor color = kUnsetColor;
};

class TextLine : public QelBase {
public:
    // One line: its children are its runs and the width their sum. A marker not
    // followed by "{%08x}" is fatal.
    TextLine(const std::string& text, FontQuad* font);
    // A wrapped text: its children are single lines, each at most maxWidth wide
    // unless a single word is wider; the width is the widest line's.
    TextLine(const std::string& text, FontQuad* font, int32_t maxWidth);
    // Whether every marker of the text is followed by markup that reads.
    static bool markupReads(const std::string& text);
    ~TextLine() override;

    int32_t width = 0;

    // The children in order, as lines of a wrapped text or runs of a single one.
    TextLine* firstLine() const { return static_cast<TextLine*>(firstChild); }
    static TextLine* nextLine(const TextLine* line) { return static_cast<TextLine*>(line->next); }
    TextLineElement* firstRun() const { return static_cast<TextLineElement*>(firstChild); }
    static TextLineElement* nextRun(const TextLineElement* run) {
        return static_cast<TextLineElement*>(run->next);
    }
};
