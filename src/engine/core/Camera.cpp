/*
 * Turns a camera's position, target and roll into the device's view matrix and converts between
 * screen and world coordinates. Ticking derives the pixel-aligned eye and lookAt from position and
 * target, and rendering builds the matrix from those two, so a moved position shows only after the
 * next tick. The conversions assume a view whose half width equals the distance from the camera,
 * and they leave roll out.
 */
#include "engine/core/Camera.h"

#include <cmath>

#include "engine/core/Qel.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/Vector.h"

QEL_IMPLEMENT_DYNAMIC(Camera)

namespace {

// The field of view and the texel alignment; a root without graphics (tools,
// tests) sees the defaults.
const QelGraphics* graphics() {
    return theQel ? theQel->graphics : nullptr;
}
float fovWidth() {
    return graphics() ? float(graphics()->fovWidth) : 800.0f;
}
float fovHeight() {
    return graphics() ? float(graphics()->fovHeight) : 600.0f;
}
D3DXVECTOR3 texelAlignment() {
    return graphics() ? graphics()->texelAlignment : D3DXVECTOR3(0.5f, -0.5f, 0.0f);
}

D3DXVECTOR3 cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return D3DXVECTOR3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
float dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Left-handed look-at view matrix (row vectors): the axes as columns, the eye
// moved to the origin.
D3DXMATRIX lookAtLH(const D3DXVECTOR3& eye, const D3DXVECTOR3& at, const D3DXVECTOR3& up) {
    const D3DXVECTOR3 zAxis = normalize(at - eye);
    // The operand order makes the system left-handed. The eye must differ from the target and up
    // must not be parallel to the view direction, or there is no length to normalize.
    const D3DXVECTOR3 xAxis = normalize(cross(up, zAxis));
    const D3DXVECTOR3 yAxis = cross(zAxis, xAxis);
    return D3DXMATRIX(xAxis.x, yAxis.x, zAxis.x, 0.0f, //
                      xAxis.y, yAxis.y, zAxis.y, 0.0f, //
                      xAxis.z, yAxis.z, zAxis.z, 0.0f, //
                      -dot(xAxis, eye), -dot(yAxis, eye), -dot(zAxis, eye), 1.0f);
}

} // namespace

// With the default width of 800 the camera starts at z = -400. The eye is derived at once, so it
// is valid before the first tick.
Camera::Camera() : position(0.0f, 0.0f, -fovWidth() / 2.0f), target(0.0f, 0.0f, 0.0f) {
    updateEye();
}

Camera::~Camera() = default;

void Camera::updateEye() {
    const D3DXVECTOR3 alignment = texelAlignment();
    // With the default alignment a position of (10.7, 10.7) gives an eye at (10.5, 9.5): truncated
    // to 10, then shifted by half a unit each way.
    eye = D3DXVECTOR3(std::trunc(position.x) + alignment.x, std::trunc(position.y) + alignment.y, position.z);
    lookAt = D3DXVECTOR3(std::trunc(target.x) + alignment.x, std::trunc(target.y) + alignment.y, target.z);
}

void Camera::tick(double /*time*/, double /*dt*/) {
    updateEye();
}

void Camera::render() {
    if (!graphics() || !graphics()->dxDevice)
        return;
    const D3DXMATRIX view = lookAtLH(eye, lookAt, D3DXVECTOR3(std::sin(roll), std::cos(roll), 0.0f));
    graphics()->dxDevice->SetTransform(D3DTS_VIEW, &view);
}

void Camera::postTick(double /*time*/, double /*dt*/) {}

Rect Camera::visibleRect(float depth) const {
    // The distance to the plane serves as the half width. From z = -400 with an 800 by 600 field,
    // depth 0 gives d = 400 and r = 0.75, so x runs from -400 to 400 and y from 300 down to -300.
    const float d = depth - position.z;
    const float r = fovHeight() / fovWidth();
    return Rect{target.x - d, target.y + d * r, target.x + d, target.y - d * r};
}

D3DXVECTOR3 Camera::screenToWorld(float sx, float sy, float depth) const {
    const float d = lookAt.z - position.z;
    const float r = fovHeight() / fovWidth();
    // World units per field unit at this depth. With the default camera and depth 0, k is 400 /
    // 400 = 1, so screen (0, 0) maps to (-400, -300) and (800, 600) to (400, 300).
    const float k = (depth - eye.z) / (fovWidth() / 2.0f);
    return D3DXVECTOR3(sx * k + target.x - d, sy * k + target.y - d * r, depth);
}
