/*
 * Tags console lines with the role at work and builds text from language entries, which serve as
 * printf formats, so an entry's conversions must match the arguments in type and order.
 */
#include "game/session/SessionText.h"

#include "engine/core/Console.h"
#include "engine/core/Qel.h"
#include "engine/core/Util.h"
#include "engine/net/NetRole.h"
#include "language/Language.h"

void printGameLine(const char* function, const std::string& message) {
    if (!theQel || !theQel->console) return;
    // Both marks are seven characters wide, so the function names line up; with no role at work
    // the line is marked C.
    const char* mark = THEROLE && THEROLE->isServer() ? "S      " : "     C ";
    theQel->console->print("%s %s |   %s", mark, function, message.c_str());
}

std::string languageText(int32_t key) {
    // Without a language the text is empty, and so is whatever is formatted from it.
    return (theQel && theQel->language) ? theQel->language->text(key) : "";
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
std::string formatLanguageText(int32_t key, const std::string& argument) {
    const std::string fmt = languageText(key);
    return format(fmt.c_str(), argument.c_str());
}

std::string formatLanguageNumber(int32_t key, int32_t number) {
    const std::string fmt = languageText(key);
    return format(fmt.c_str(), number);
}

std::string formatLanguageReal(int32_t key, double value) {
    const std::string fmt = languageText(key);
    return format(fmt.c_str(), value);
}

std::string formatLanguageTexts(int32_t key, const std::string& a, const std::string& b, const std::string& c,
                                const std::string& d) {
    const std::string fmt = languageText(key);
    return format(fmt.c_str(), a.c_str(), b.c_str(), c.c_str(), d.c_str());
}
#pragma GCC diagnostic pop

std::string truncateUtf8(const std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // The byte at end is the first one dropped: for 61 C3 A9 and a limit of 2 it is A9, so the cut
    // moves back to 1 and only 61 stays.
    size_t end = maxBytes;
    // Back off continuation bytes (10xxxxxx) so the cut falls before a lead byte.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}
