// A quad skin made of a strip of segments that can bend along a circular arc with its
// length kept: the chicken boss's wings, the tentacles, the energy orb. Its point maps
// follow the bend, and it keeps the previous frame's bend for users that need it.
#pragma once

#include <cstdint>

#include "engine/media/Quad.h"

class StripSkin : public Quad {
public:
    // Two segments, flat, length along u.
    StripSkin();
    ~StripSkin() override;

    // (-half length, half width + 2 x width / pi, 0): covers the strip however it bends.
    D3DXVECTOR3 getHalfExtent() override;
    // A flat point to the bent shape with the current bend, and back.
    D3DXVECTOR3 mapPoint(const D3DXVECTOR3& point) override;
    D3DXVECTOR3 unmapPoint(const D3DXVECTOR3& point) override;
    // The same with the previous frame's bend; the way back uses the current bend when
    // nothing was saved this frame.
    D3DXVECTOR3 mapPointAlt(const D3DXVECTOR3& point) override;
    D3DXVECTOR3 unmapPointAlt(const D3DXVECTOR3& point) override;
    // Only with a texture: the size from the texture span (swapped with along-v), the
    // texture coordinates of every pair, then rebuild.
    void setSizeFromTexCoords() override;

    // Two vertices per segment (z 0, white), then the size from the texture span. The
    // users set `segments` first.
    virtual void setSegments();
    // Lays out the vertices for the current bend and uploads them.
    virtual void rebuild();

    // The texture of the quad (then the size), then its texture rectangle (then the
    // size again).
    void setTextureFrom(const Quad* quad);
    // The bend in radians (below 0.001 counts as 0). The first call of an engine frame
    // saves the previous values; the vertices are rebuilt only when the bend changes.
    void setParameter(float bend);

    int32_t segments = 2; // vertex pairs
    float bend = 0;       // radians swept by the strip's length
    float radius = 0;     // width / bend while bent
    float halfLength = 0;
    float halfWidth = 0;
    bool bAlongV = false; // the length runs along the texture's v axis
    int32_t stamp = -1;   // engine frame of the last save of the previous values
    float prevBend = 0;
    float prevRadius = 0;

    static constexpr float kFlatBend = 0.001f;

private:
    // Each vertex pair with its place t (0 to 1) along the strip.
    template <class Visit> void forEachPair(Visit&& visit);
    D3DXVECTOR3 bendPoint(const D3DXVECTOR3& point, float withBend, float withRadius) const;
    D3DXVECTOR3 unbendPoint(const D3DXVECTOR3& point, float withBend, float withRadius) const;
};
