// Small helpers every local effect uses: registered resources by name with their
// kind checked, the graphics detail of the settings, and the cosmetic random draw
// u = rand() / 32768 that never touches the shared generator.
#pragma once

#include <cstdint>
#include <string>

#include "engine/media/Quad.h" // the frames textureFrame gives are skins
#include "engine/media/UColor.h"
#include "game/menus/WidgetResources.h" // findTexture and textureFrame serve effects too

class Skin;
class Sound;

// Fatal when the name is not registered ("Could not find resource '%s'.") or names
// another kind of resource.
Skin* findSkin(const std::string& name);
Sound* findSound(const std::string& name);

// The settings' detail (0 low, 1 high); the default while no game object exists.
int32_t effectDetail();

// One draw of the C library generator as a fraction in [0, 1).
float effectRandom();

// The colour with another alpha byte.
constexpr UColor withAlpha(UColor colour, uint8_t alpha) {
    return UColor((colour.argb & 0x00FFFFFFu) | (uint32_t(alpha) << 24));
}
// The integer part of a value clamped to 0 ... 255: an alpha byte.
uint8_t alphaByte(double value);

// The quadratic ease-out 1 - (1 - t)^2 with t first clamped to [0, 1].
float easeOut(float t);
