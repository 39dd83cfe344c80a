// A map of the world (an equirectangular picture: longitude left to right, latitude
// bottom to top) with a pin on one place, given as a direction from the globe's
// centre.
#pragma once

#include <cstdint>

#include "engine/media/Renderable.h"

class WorldMap : public Renderable {
public:
    // At (x, y, z), scaled by `scale` in x and y; the pin is frame `markerFrame` of
    // the "pushpin" texture.
    WorldMap(float x, float y, float z, float scale, int32_t markerFrame);
    ~WorldMap() override;

    // The map, then its children (the pin).
    void render() override;

    // Puts the pin on the place the unit direction points to; the pin keeps its size.
    void placeMarker(const D3DXVECTOR3& direction);

    Renderable* marker = nullptr; // a child
};
