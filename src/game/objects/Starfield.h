// The endless star background: one star tile repeated on a grid fixed in the world
// over everything the camera sees, so the stars scroll with the camera and never run
// out. The hyperspace kind shows streaked stars and is not drawn at detail 0; the
// colour's alpha is the fade its owners set.
#pragma once

#include "engine/media/Renderable.h"

class Starfield : public Renderable {
public:
    // "starfieldHyperspace:0" or "starfield:0"; no tick of its own.
    explicit Starfield(bool bHyperspace);
    ~Starfield() override;

    // Every tile that meets the camera's view at depth 0, or the clean black
    // background of a screenshot with alpha.
    void render() override;

    // The first tile corner at or below a coordinate: a multiple of the tile size.
    static float firstTile(float edge, float tileSize);

    bool bHyperspace = false;
};
