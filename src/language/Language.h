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

    // The language every text is read in (0 English).
    int32_t currentLanguage = 0;
};
