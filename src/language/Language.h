// The text table of the interface: every text by key index in seven languages,
// read in the current language. The engine root creates it last and deletes it first.
#pragma once

#include <cstdint>

class Language {
public:
    Language();
    virtual ~Language();
    Language(const Language&) = delete;
    Language& operator=(const Language&) = delete;

    // Key indices the engine reads.
    static constexpr int32_t CONFIRM = 440;
    static constexpr int32_t YES = 441;
    static constexpr int32_t NO = 442;

    // The text of a key in the current language. Until the whole table is built,
    // only the keys above have texts, in English; any other key gives "".
    const char* text(int32_t key) const;

    // The language every text is read in (0 English).
    int32_t currentLanguage = 0;
};
