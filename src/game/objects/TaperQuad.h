// A strip of eight segments whose width tapers or bulges along its length: the taper
// beams of the enemies and a cutscene beam. Pair 0 lies at the far (+x) end.
#pragma once

#include <cstdint>

#include "engine/media/Quad.h"

class TaperQuad : public Quad {
public:
    TaperQuad();
    ~TaperQuad() override;

    // The quad's texture and texture coordinates, the size from them, and the rows of
    // every pair (u comes with the builds).
    void setTextureFrom(const Quad* quad);
    // Width changing linearly from farWidth (+x end) to endWidth (-x end).
    void buildLinear(float length, float endWidth, float farWidth);
    // endWidth at both ends, bulging to middleWidth in the middle.
    void build(float length, float endWidth, float middleWidth);

    static constexpr int32_t kSegments = 8;
    int32_t segments = kSegments;

private:
    // Lays the pairs along the length with the half width of each t in [0, 1].
    template <class HalfWidth> void layOut(float length, float height, HalfWidth&& halfWidthAt);
};
