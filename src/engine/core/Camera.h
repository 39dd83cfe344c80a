// The eye of a context: the view position, the point looked at and the roll, turned
// into the device's view transform, and the conversions between the screen and the
// world plane.
#pragma once

#include "engine/core/QelBase.h"
#include "engine/core/Rect.h"
#include "qelplat/d3dx8.h"

class Camera : public QelBase {
    QEL_DECLARE_CLASS(Camera)
public:
    // At (0, 0, -fovWidth / 2) looking at the origin, without roll.
    Camera();
    ~Camera() override;

    // eye and lookAt from position and target: x and y truncated toward zero plus the
    // graphics' texel alignment, z as it is.
    void tick(double time, double dt) override;
    // The left-handed look-at view matrix from eye to lookAt, up (sin roll, cos roll, 0),
    // as the device's view transform.
    void render() override;
    // Camera moves of subclasses, after the context has ticked its contents.
    virtual void postTick(double time, double dt);

    // The part of the plane at `depth` in view: left, top, right, bottom as x0, y0,
    // x1, y1 (top above bottom: y grows upwards).
    Rect visibleRect(float depth) const;
    // The point at `depth` under a screen point in field units (origin bottom-left,
    // y up), as the input's pointer gives it.
    D3DXVECTOR3 screenToWorld(float sx, float sy, float depth) const;

    D3DXVECTOR3 position;
    D3DXVECTOR3 target;
    D3DXVECTOR3 eye;
    D3DXVECTOR3 lookAt;
    float roll = 0.0f; // radians

private:
    void updateEye();
};
