// The screen whose camera glides through a chain of timed moves and shakes: the base
// of the backdrops, the game's scrolling space and every cutscene.
#pragma once

#include "engine/core/Camera.h"
#include "engine/core/Context.h"

class TimedCamera;

// A camera whose children are its moves (TimedCamera objects, each with a target
// position, curve, duration, progress and start delay), played in child order and
// blended from the rest position afresh every frame, with a rolling shake on top.
class ContextBlenderCamera : public Camera {
public:
    // At rest where the plain camera starts, without a shake.
    ContextBlenderCamera();
    ~ContextBlenderCamera() override;

    // The blend: from the rest position through every running move in order (a move
    // that has arrived drops the moves before it), then the shake's roll, then the
    // eye and the point looked at with the texel alignment.
    void postTick(double time, double dt) override;

    // A new shake in place of a running one: the roll swings at 32 radians a second
    // with an amplitude falling from duration x magnitude to 0.
    void shake(double magnitude, double duration);
    // Jumps there at once (looking straight ahead) and drops every move.
    void setPosition(float x, float y, float z);
    // Appends a move; it plays after the moves already there.
    void addMove(TimedCamera* move);

    D3DXVECTOR3 restPosition;
    double shakeDuration = 0;
    double shakeElapsed = 0;
    double shakeMagnitude = 0;
};

class ContextBlender : public Context {
    QEL_DECLARE_CLASS(ContextBlender)
public:
    // A screen with a blending camera in place of the plain one.
    ContextBlender();
    ~ContextBlender() override;

    ContextBlenderCamera* blenderCamera() const { return static_cast<ContextBlenderCamera*>(camera); }
};
