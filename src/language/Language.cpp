#include "language/Language.h"

Language::Language() = default;

Language::~Language() = default;

const char* Language::text(int32_t key) const {
    switch (key) {
    case CONFIRM: return "Are you sure?";
    case YES: return "Yes";
    case NO: return "No";
    default: return "";
    }
}
