// A text table of the test's own in place of the program's while it lives: every
// text empty except those the test sets.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Qel.h"
#include "language/Language.h"

namespace test {

class TextTableOverride {
public:
    TextTableOverride() : texts(size_t(Language::LANGUAGE_MAX) * Language::STRING_MAX, "") {}
    ~TextTableOverride() { restore(); }
    TextTableOverride(const TextTableOverride&) = delete;
    TextTableOverride& operator=(const TextTableOverride&) = delete;

    // Sets one text and puts the table (again) in the engine root's place.
    void set(int language, int key, const char* text) {
        restore();
        texts[size_t(language) * Language::STRING_MAX + size_t(key)] = text;
        table = std::make_unique<Language>(texts.data());
        original = theQel->language;
        theQel->language = table.get();
    }
    // The program's table again.
    void restore() {
        if (!table) return;
        theQel->language = original;
        table.reset();
    }

private:
    std::vector<const char*> texts;
    std::unique_ptr<Language> table;
    Language* original = nullptr;
};

} // namespace test
