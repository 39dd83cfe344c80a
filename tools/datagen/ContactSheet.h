// One PNG picture of every texture of the archive, for looking the art over: each
// image (scaled down where large) with its frames outlined and numbered, each
// frame's origin marked, and the resource names underneath.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Canvas.h"
#include "Manifest.h"

namespace datagen {

// `canvases` are the rendered images in the order of `m.textures`. False with the
// reason in `problem` when the file cannot be written.
bool writeContactSheet(const std::string& path, const Manifest& m,
                       const std::vector<std::unique_ptr<Canvas>>& canvases, std::string* problem);

} // namespace datagen
