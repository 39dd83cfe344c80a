// The skin file of a texture image: one INI section "[Skin i]" per frame with its
// rectangle, and the origin adjustment only where it is not zero.
#pragma once

#include <string>
#include <vector>

#include "Manifest.h"

namespace datagen {

std::string skinFileText(const std::vector<Frame>& frames);

} // namespace datagen
