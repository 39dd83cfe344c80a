/*
 * Lays a textured strip out as vertex pairs, flat or along an arc, and converts points between the
 * two shapes. The usual path is setSegments for the buffer, setTextureFrom for texture and size,
 * then setParameter for each new bend. rebuild derives radius from width and bend, and the point
 * maps rely on that same radius. The previous bend and radius are kept as a pair, so points can
 * also be mapped with the earlier shape.
 */
#include "game/objects/StripSkin.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Qel.h"
#include "engine/media/Texture.h"
#include "game/objects/QuadFrame.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

int32_t currentFrame() {
    return theQel ? theQel->frameCount : 0;
}

} // namespace

StripSkin::StripSkin() = default;

template <class Visit> void StripSkin::forEachPair(Visit&& visit) {
    // The buffer's pairs, not `segments`, which users set ahead of setSegments.
    const int32_t n = vbuffer.vertices / 2;
    // Needs at least two pairs, as n - 1 is the divisor; setSegments ensures that. An empty buffer
    // visits nothing.
    for (int32_t i = 0; i < n; ++i)
        visit(float(i) / float(n - 1), vbuffer.pVertices[2 * i], vbuffer.pVertices[2 * i + 1]);
}

StripSkin::~StripSkin() = default;

D3DXVECTOR3 StripSkin::getHalfExtent() {
    // The added term is the rise of a half circle: at bend pi the radius is width / pi, and the
    // far end sits one diameter from the flat line.
    return D3DXVECTOR3(-halfLength, halfWidth + 2.0f * width / kPi, 0.0f);
}

D3DXVECTOR3 StripSkin::bendPoint(const D3DXVECTOR3& point, float withBend, float withRadius) const {
    if (std::fabs(withBend) < kFlatBend)
        return point;
    const float h = halfLength;
    // t is the place along the length and a the angle around the centre (-h, radius). With h = 50
    // and bend pi the radius is 31.8, so the flat end (50, 0) goes to (-50, 63.7), while (-50, 0)
    // stays put.
    const float t = (point.x + h) / (2.0f * h);
    const float a = withBend * t - kPi / 2.0f;
    const float r = withRadius - point.y;
    return D3DXVECTOR3(std::cos(a) * r - h, std::sin(a) * r + withRadius, 0.0f);
}

D3DXVECTOR3 StripSkin::unbendPoint(const D3DXVECTOR3& point, float withBend, float withRadius) const {
    if (std::fabs(withBend) < kFlatBend)
        return point;
    const float h = halfLength;
    const float x = point.x + h;
    const float y = point.y - withRadius;
    const float d = std::sqrt(x * x + y * y);
    const float a = std::atan2(y, x);
    // A negative bend has a negative radius and its centre below the strip. The distance d is
    // always positive, so the angle is then measured from +pi / 2 and d is added instead of
    // subtracted.
    if (withBend > 0)
        return D3DXVECTOR3(-h + 2.0f * h * (a + kPi / 2.0f) / withBend, withRadius - d, point.z);
    return D3DXVECTOR3(-h + 2.0f * h * (a - kPi / 2.0f) / withBend, withRadius + d, point.z);
}

D3DXVECTOR3 StripSkin::mapPoint(const D3DXVECTOR3& point) {
    return bendPoint(point, bend, radius);
}

D3DXVECTOR3 StripSkin::unmapPoint(const D3DXVECTOR3& point) {
    return unbendPoint(point, bend, radius);
}

D3DXVECTOR3 StripSkin::mapPointAlt(const D3DXVECTOR3& point) {
    return bendPoint(point, prevBend, prevRadius);
}

D3DXVECTOR3 StripSkin::unmapPointAlt(const D3DXVECTOR3& point) {
    // Without a setParameter call in this frame the bend has not moved, so the current values
    // describe the previous frame as well.
    if (stamp != currentFrame())
        return unbendPoint(point, bend, radius);
    return unbendPoint(point, prevBend, prevRadius);
}

void StripSkin::setSizeFromTexCoords() {
    if (!pTexture)
        return;
    const float uSpan = std::fabs(uRight - uLeft) * float(pTexture->coordWidth);
    const float vSpan = std::fabs(vTop - vBottom) * float(pTexture->coordHeight);
    width = bAlongV ? vSpan : uSpan;
    height = bAlongV ? uSpan : vSpan;
    // The halves must be set before rebuild, which places the vertices from them.
    halfLength = width / 2.0f;
    halfWidth = height / 2.0f;

    forEachPair([&](float t, Vertex& first, Vertex& second) {
        if (bAlongV) {
            first.v = second.v = vTop + (vBottom - vTop) * t;
            first.u = uLeft;
            second.u = uRight;
        } else {
            first.u = second.u = uLeft + (uRight - uLeft) * t;
            first.v = vTop;
            second.v = vBottom;
        }
    });
    rebuild();
}

void StripSkin::setSegments() {
    // A strip needs both of its ends.
    segments = std::max(segments, int32_t(2));
    // Without a texture the size step returns early, and the fresh vertices get their layout only
    // once setTextureFrom supplies one.
    resetVertices(vbuffer, 2 * segments);
    setSizeFromTexCoords();
}

void StripSkin::rebuild() {
    const float h = halfLength;
    const float w = halfWidth;
    const bool flat = std::fabs(bend) < kFlatBend;
    radius = flat ? 0.0f : width / bend;
    const float r = radius;
    forEachPair([&](float t, Vertex& first, Vertex& second) {
        if (flat) {
            first.x = second.x = -h + 2.0f * h * t;
            first.y = w;
            second.y = -w;
        } else {
            // Around the centre (-h, R): the left end stays where the flat one was and
            // the length is kept.
            const float a = bend * t - kPi / 2.0f;
            first.x = std::cos(a) * (r - w) - h;
            first.y = std::sin(a) * (r - w) + r;
            second.x = std::cos(a) * (r + w) - h;
            second.y = std::sin(a) * (r + w) + r;
        }
        first.z = second.z = 0.0f;
    });
    vbuffer.upload();
}

void StripSkin::setTextureFrom(const Quad* quad) {
    pTexture = quad->pTexture;
    setSizeFromTexCoords();
    takeTextureRect(*this, *quad);
    // The size has to be measured again because the texture rectangle has just changed.
    setSizeFromTexCoords();
}

void StripSkin::setParameter(float newBend) {
    if (std::fabs(newBend) < kFlatBend)
        newBend = 0.0f;
    // The shape of the previous frame, saved once per frame.
    const int32_t frame = currentFrame();
    // Later calls in the same frame must not overwrite the saved shape: going from 0.2 to 0.3 and
    // then 0.4 within one frame keeps prevBend at 0.2. An unchanged bend is saved too, so the
    // previous values catch up once movement stops.
    if (stamp < frame) {
        prevBend = bend;
        prevRadius = radius;
        stamp = frame;
    }
    if (newBend != bend) {
        bend = newBend;
        rebuild();
    }
}
