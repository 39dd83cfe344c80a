/*
 * Draws a black double spiral whose extent follows level. tick() walks level toward target;
 * render() builds one arm from it in local buffers and draws that arm twice, half a turn apart. At
 * level 0 nothing is drawn.
 */
#include "game/objects/ScreenFader.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Qel.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/VertexBuffer.h"
#include "game/objects/EffectSupport.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr UColor kBlack = 0xFF000000;
constexpr UColor kClear = 0x00000000;

// One spiral arm: a soft outer edge, the solid band and a soft inner edge, each a
// triangle strip of vertex pairs.
struct Arm {
    VertexBuffer outerEdge{2 * ScreenFader::kPairs};
    VertexBuffer band{2 * ScreenFader::kPairs};
    VertexBuffer innerEdge{2 * ScreenFader::kPairs};
};

void setPair(VertexBuffer& buffer, int pair, float cosine, float sine, float r0, UColor c0, float r1,
             UColor c1) {
    buffer.pVertices[2 * pair] = Vertex{r0 * cosine, r0 * sine, 0.0f, c0, 0.0f, 0.0f};
    buffer.pVertices[2 * pair + 1] = Vertex{r1 * cosine, r1 * sine, 0.0f, c1, 0.0f, 0.0f};
}

void buildArm(Arm& arm, float level, const QelGraphics& graphics) {
    const float halfWidth = float(graphics.fovWidth / 2);
    const float halfHeight = float(graphics.fovHeight / 2);
    const float reach = std::sqrt(halfWidth * halfWidth + halfHeight * halfHeight); // the half diagonal
    // The first half of level winds the arm inward, the second fills out its taper. At 0.25, a =
    // 0.5 and b = 0: the arm ends at theta = 2 pi with width 0. At 0.75, a = 1 and b = 0.5: it
    // reaches the centre, and w ends at half of bandWidth.
    const float a = std::clamp(level / 0.5f, 0.0f, 1.0f);
    const float b = std::clamp(2.0f * (level - 0.5f), 0.0f, 1.0f);
    const float bandWidth = 150.0f * level;

    for (int i = 0; i < ScreenFader::kPairs; ++i) {
        const float f = float(i) / float(ScreenFader::kPairs - 1);
        const float theta = 4.0f * kPi - 4.0f * kPi * a * f;
        const float w = bandWidth * (1.0f - f * (1.0f - b));
        const float ro = theta / (4.0f * kPi) * reach + 0.5f * w * (1.0f - f);
        // Near the centre ro can be less than w; a negative radius would put the vertex on the
        // opposite side.
        const float ri = std::max(ro - w, 0.0f);
        // Each soft edge ends a quarter of the band's width beyond it: for ro = 100 and ri = 60,
        // so = 110 and si = 50.
        const float so = ri + 1.25f * (ro - ri);
        const float si = ro - 1.25f * (ro - ri);
        const float c = std::cos(theta);
        const float s = std::sin(theta);
        // Starts 1 unit inside the band, so that no gap shows between the strips.
        setPair(arm.outerEdge, i, c, s, so, kClear, ro - 1.0f, kBlack);
        setPair(arm.band, i, c, s, ro, kBlack, ri, kBlack);
        setPair(arm.innerEdge, i, c, s, ri + 1.0f, kBlack, si, kClear);
    }
    arm.outerEdge.upload();
    arm.band.upload();
    arm.innerEdge.upload();
}

} // namespace

ScreenFader::ScreenFader() {
    bSkipVisibility = true;
}

ScreenFader::~ScreenFader() = default;

void ScreenFader::tick(double /*time*/, double dt) {
    // One unit of level per second; min and max land exactly on the target, which the comparison
    // with 0 in render() relies on.
    const float step = float(dt);
    if (level < target)
        level = std::min(level + step, target);
    else if (level > target)
        level = std::max(level - step, target);
}

void ScreenFader::render() {
    if (level == 0 || bHidden)
        return;
    QelGraphics& graphics = *theQel->graphics;
    Arm arm;
    buildArm(arm, level, graphics);

    // Soft edges only where they look right: at high detail, on a device that blends
    // vertex alpha properly.
    const bool softEdges = effectDetail() > 0 && !graphics.bBrokenAlphaOp;
    IDirect3DDevice8* device = graphics.dxDevice;
    // The same arm twice, opposite each other.
    for (const float roll : {kPi / 4.0f, 5.0f * kPi / 4.0f}) {
        rotation.z = roll;
        invalidate();
        Renderable::render(); // no skin: this sets the world transform
        // The band is opaque and needs no blending; the edges fade to clear and do. Blending is on
        // again after each pass, with or without soft edges.
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        arm.band.draw(nullptr, VertexBuffer::TRIANGLE_STRIP, 0, -1);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        if (softEdges) {
            arm.outerEdge.draw(nullptr, VertexBuffer::TRIANGLE_STRIP, 0, -1);
            arm.innerEdge.draw(nullptr, VertexBuffer::TRIANGLE_STRIP, 0, -1);
        }
    }
}
