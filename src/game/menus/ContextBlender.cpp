/*
 * Works out a camera position each frame by blending from the rest position through the child
 * moves, then adds a fading roll. postTick rebuilds position from restPosition every time, so a
 * lasting change must go into restPosition or a move; a value written to position alone is lost.
 */
#include "game/menus/ContextBlender.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Qel.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/Vector.h"
#include "game/objects/TimedCamera.h"

QEL_IMPLEMENT_DYNAMIC(ContextBlender)

namespace {

D3DXVECTOR3 texelAlignment() {
    return theQel && theQel->graphics ? theQel->graphics->texelAlignment : D3DXVECTOR3(0.5f, -0.5f, 0.0f);
}

} // namespace

ContextBlenderCamera::ContextBlenderCamera() : restPosition(position) {}

ContextBlenderCamera::~ContextBlenderCamera() = default;

void ContextBlenderCamera::postTick(double time, double dt) {
    D3DXVECTOR3 p = restPosition;
    for (BasicLink* node = firstChild; node;) {
        BasicLink* following = node->next;
        auto* move = static_cast<TimedCamera*>(node);
        // Delays count down side by side, not one after another, and the tick that uses up a delay
        // does not start the move yet.
        if (move->delay > 0) {
            move->delay -= dt;
        } else {
            move->tick(time, dt);
            // Each move starts from the blend so far: from x = 0, a linear move to 100 at half
            // progress gives 50, and a following one to 200 at a quarter gives 87.5.
            interpolateVector(p, p, move->position, move->progress, move->curve);
            // Once a move has arrived, the one before it no longer shapes the path.
            if (move->progress >= 1.0f && move->prev)
                delete move->prev;
        }
        node = following;
    }

    position = p;
    target.x = p.x;
    target.y = p.y;

    if (shakeDuration > shakeElapsed) {
        // The clamp makes the last step land exactly on the duration, where the fading factor is
        // 0, so the roll ends level.
        shakeElapsed = std::clamp(shakeElapsed + dt, 0.0, shakeDuration);
        roll = float(std::cos(shakeElapsed * 32.0) * (shakeDuration - shakeElapsed) * shakeMagnitude);
    }

    const D3DXVECTOR3 alignment = texelAlignment();
    eye = D3DXVECTOR3(position.x + alignment.x, position.y + alignment.y, position.z);
    lookAt = D3DXVECTOR3(p.x + alignment.x, p.y + alignment.y, target.z);
}

void ContextBlenderCamera::shake(double magnitude, double duration) {
    shakeMagnitude = magnitude;
    shakeDuration = duration;
    shakeElapsed = 0;
}

void ContextBlenderCamera::setPosition(float x, float y, float z) {
    target.x = x;
    target.y = y;
    restPosition = D3DXVECTOR3(x, y, z);
    position = restPosition;
    deleteChildren();
}

void ContextBlenderCamera::addMove(TimedCamera* move) {
    append(move);
}

ContextBlender::ContextBlender() {
    // blenderCamera() casts without a check, so the camera must be a ContextBlenderCamera from
    // here on.
    delete camera;
    camera = new ContextBlenderCamera;
}

ContextBlender::~ContextBlender() = default;
