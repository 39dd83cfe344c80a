// The text table of the interface: every text by key index in seven languages,
// read in the current language. The engine root creates it last and deletes it
// first; the texts are constants of the program, the table holds pointers to them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>

#include "language/LanguageKeys.h"

class Language {
public:
    static constexpr int32_t LANGUAGE_MAX = 7;
    static constexpr int32_t STRING_MAX = 1250;
    static_assert(TEXT_KEY_COUNT == STRING_MAX, "keys.txt must list every key");

    // The program's own table; a missing text is fatal.
    Language();
    // The same from another table (LANGUAGE_MAX rows of STRING_MAX pointers, row by
    // row), for checking the construction itself.
    explicit Language(const char* const* texts);
    ~Language();
    Language(const Language&) = delete;
    Language& operator=(const Language&) = delete;

    // Stores the language, asserts that it is one of the table's, hands the log the
    // characters of its glyph codes and renames every input code of the input layer in it.
    void setCurrentLanguage(int32_t language);

    // The text of a key in the current language: one index. Before a language is
    // chosen, or for a key outside the table (a value from a file), the empty text.
    const char* text(int32_t key) const { return text(currentLanguage, key); }
    // The text of a key in a given language, the same way.
    const char* text(int32_t language, int32_t key) const {
        if (static_cast<uint32_t>(language) >= static_cast<uint32_t>(LANGUAGE_MAX) ||
            static_cast<uint32_t>(key) >= static_cast<uint32_t>(STRING_MAX))
            return "";
        return strings[language][key];
    }

    const char* strings[LANGUAGE_MAX][STRING_MAX];
    // The characters of each language's glyph codes (codes 256 on); empty for the
    // Windows-1252 languages and for a table given to the constructor.
    std::span<const char32_t> glyphCharacters[LANGUAGE_MAX];
    // Every key name with its index; filled once, never read to find a text.
    std::unordered_map<std::string, int32_t> keyMap;
    int32_t currentLanguage = -1;
};
