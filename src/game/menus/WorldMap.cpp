/*
 * Shows a map picture with a pin as its child and turns a direction into the pin's place on it.
 * The pin's position is computed from the map's own position, size and scale, so placeMarker has
 * to be called again after any of these change.
 */
#include "game/menus/WorldMap.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/media/Skin.h"
#include "game/objects/EffectSupport.h"

WorldMap::WorldMap(float x, float y, float z, float scale, int32_t markerFrame) {
    bHasInvXform = true; // the pointer can hit-test it
    pSkin = findSkin("worldmap:0");
    position = D3DXVECTOR3(x, y, z);
    this->scale = D3DXVECTOR3(scale, scale, 1.0f);
    invalidate();

    marker = new Renderable;
    marker->setSkin(textureFrame(findTexture("pushpin"), markerFrame));
    marker->setPosition(x, y, z);
    marker->invalidate();
    append(marker);
}

WorldMap::~WorldMap() = default;

void WorldMap::render() {
    Renderable::render();
    QelBase::render();
}

void WorldMap::placeMarker(const D3DXVECTOR3& direction) {
    constexpr float pi = std::numbers::pi_v<float>;
    // The quarter turn puts direction (0, 0, -1) at longitude 0, the middle of the map; (1, 0, 0)
    // gives pi/2, a quarter of the width to the right.
    float longitude = std::atan2(direction.z, direction.x) + pi / 2;
    if (longitude > pi)
        longitude -= 2 * pi;
    else if (longitude < -pi)
        longitude += 2 * pi;
    // Rounding can push y just past 1, where asin would return NaN.
    const float latitude = std::asin(std::clamp(direction.y, -1.0f, 1.0f));

    const float w = pSkin->width;
    const float h = pSkin->height;
    const float s = scale.x;
    const D3DXVECTOR3 offset((-w / 2 + w * (longitude + pi) / (2 * pi)) * s,
                             (-h / 2 + h * (latitude + pi / 2) / pi) * s, 0.0f);
    marker->position = position + offset;
    marker->invalidate();
}
