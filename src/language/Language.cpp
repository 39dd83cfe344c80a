#include "language/Language.h"

Language::Language() = default;

Language::~Language() = default;
