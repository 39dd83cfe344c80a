/*
 * The constructor draws a random upward throw and a spin, and each tick steps angle, velocity and
 * position by dt until the piece has dropped out of view.
 */
#include "game/objects/FallingDebris.h"

#include <numbers>

#include "engine/core/CRandom.h"
#include "engine/core/Qel.h"
#include "engine/media/QelGraphics.h"
#include "game/objects/EffectSupport.h"

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

} // namespace

FallingPiece::FallingPiece(Skin* skin, const D3DXVECTOR3& position) {
    const float u1 = effectRandom();
    const float u2 = effectRandom();
    // Up to 256 units per second to either side and 128 to 256 upwards, so even the slowest throw
    // rises for half a second before gravity turns it.
    velocity = D3DXVECTOR3(512.0f * u2 - 256.0f, 128.0f + 128.0f * u1, 0.0f);
    // One to two turns per second; the sign is drawn next.
    spin = kTwoPi + kTwoPi * effectRandom();
    if (qelRand() % 2 == 0)
        spin = -spin;
    pSkin = skin;
    this->position = position;
    invalidate();
}

FallingPiece::~FallingPiece() = default;

void FallingPiece::tick(double /*time*/, double dt) {
    angle += spin * float(dt);
    velocity.y -= kGravity * float(dt);
    position += velocity * float(dt);
    rotation = D3DXVECTOR3(0.0f, 0.0f, angle);
    invalidate();
    // Not while it can still be seen below the bottom line of the view.
    updateVisibility();
    // The line is the view's lower edge, with y = 0 in the middle. Being unseen is not enough,
    // since a piece beyond the top or a side still has to fall past it.
    if (position.y < -float(theQel->graphics->fovHeight / 2) && !bVisible)
        bDead = true;
}
