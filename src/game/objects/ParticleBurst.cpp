/*
 * Builds a whole cloud in the constructor: throwFan() draws an angle and a distance per particle,
 * and the callback appends the particle as a child. From then on the burst's tick runs its
 * children and checks whether one is left. A particle's tick calls advance() first and returns at
 * once when its life is over; otherwise it derives its pose from the progress t and calls
 * invalidate() last.
 */
#include "game/objects/ParticleBurst.h"

#include "engine/media/Texture.h"
#include "engine/media/Vector.h"

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

} // namespace

// Angles are radians from +x toward +y, and z is kept: from (10, 0, 0) at pi / 2 over 5 units the
// end is (10, 5, 0).
D3DXVECTOR3 fanEnd(const D3DXVECTOR3& start, float angle, float distance) {
    return start + D3DXVECTOR3(std::cos(angle), std::sin(angle), 0.0f) * distance;
}

// --- FanParticle

FanParticle::FanParticle(const D3DXVECTOR3& position, float distance, float angle, UColor colour, double rate)
    : start(position), end(fanEnd(position, angle, distance)), rate(rate) {
    color = colour;
    bSkipVisibility = true;
    this->position = position;
}

FanParticle::~FanParticle() = default;

// t is worked out from the state clock, not summed up. At rate 2 an age of 0.25 s gives 0.5, and
// 0.6 s gives 1.2, which ends the particle. Exactly 1 still counts as alive, so callers must cope
// with t = 1.
bool FanParticle::advance(double time, double dt, float& t) {
    QelBase::tick(time, dt);
    t = float(rate * stateBase.timeInState);
    if (t > 1.0f) {
        bDead = true;
        return false;
    }
    return true;
}

// Half the life covers 1 - 0.5² = 0.75 of the way.
D3DXVECTOR3 FanParticle::easedPosition(float t) const {
    return interpolateVector(start, end, t, kEaseOut);
}

// --- BurstParticle

BurstParticle::BurstParticle(const D3DXVECTOR3& position, float distance, float angle, float size,
                             UColor colour, Texture* frames, double rate)
    : FanParticle(position, distance, angle, colour, rate), frames(frames) {
    rotation = D3DXVECTOR3(0.0f, 0.0f, kTwoPi * effectRandom());
    scale = D3DXVECTOR3(size, size, 1.0f);
    invalidate();
}

BurstParticle::~BurstParticle() = default;

void BurstParticle::tick(double time, double dt) {
    float t = 0;
    if (!advance(time, dt, t))
        return;
    QEL_ASSERT(!frames->skins.empty());
    // Linear through the frames: the last one shows only at t = 1 exactly.
    const int frame = int(t * float(frames->skins.size() - 1));
    pSkin = frames->skins[size_t(frame)];
    position = easedPosition(t);
    invalidate();
}

// --- ParticleBurst

ParticleBurst::ParticleBurst() = default;

ParticleBurst::ParticleBurst(int count, const D3DXVECTOR3& position, float minDistance, float maxDistance,
                             float angle, float spread, float minSize, float maxSize, UColor colour,
                             Texture* frames, double minRate, double maxRate) {
    throwFan(count, angle, spread, minDistance, maxDistance, [&](float particleAngle, float distance) {
        // Drawn in statements of their own: as constructor arguments the two random calls would
        // have no fixed order. Between 1 and 2, a draw of 0.25 gives a rate of 1.25, a life of 0.8
        // s.
        const float rate = float(minRate) + effectRandom() * (float(maxRate) - float(minRate));
        const float size = minSize + effectRandom() * (maxSize - minSize);
        append(new BurstParticle(position, distance, particleAngle, size, colour, frames, rate));
    });
}

ParticleBurst::~ParticleBurst() = default;

void ParticleBurst::tick(double time, double dt) {
    QelBase::tick(time, dt);
    // Tested after the children have run. A burst thrown with a count of 0 has no child and is
    // dead after its first tick.
    if (!firstChild)
        bDead = true;
}

// Swaps the two pairs for the base, which takes sizes before rates. All four are plain numbers, so
// a mix-up would still compile.
ExplosionBurst::ExplosionBurst(int count, const D3DXVECTOR3& position, float minDistance, float maxDistance,
                               float angle, float spread, double minRate, double maxRate, float minSize,
                               float maxSize, UColor colour)
    : ParticleBurst(count, position, minDistance, maxDistance, angle, spread, minSize, maxSize, colour,
                    findTexture("explosion"), minRate, maxRate) {}

SmokeBurst::SmokeBurst(int count, const D3DXVECTOR3& position, float minDistance, float maxDistance,
                       float angle, float spread, double minRate, double maxRate, float minSize,
                       float maxSize, UColor colour)
    : ParticleBurst(count, position, minDistance, maxDistance, angle, spread, minSize, maxSize, colour,
                    findTexture("smoke"), minRate, maxRate) {}

// --- Glints

GlintParticle::GlintParticle(const D3DXVECTOR3& position, float distance, float angle, UColor colour,
                             double rate)
    : FanParticle(position, distance, angle, colour, rate), spin(kTwoPi * effectRandom()) {
    pSkin = findSkin("glint:0");
    invalidate();
}

GlintParticle::~GlintParticle() = default;

void GlintParticle::tick(double time, double dt) {
    float t = 0;
    if (!advance(time, dt, t))
        return;
    position = easedPosition(t);
    // Four radians over the whole life, whatever its length.
    spin += float(dt * 4.0 * rate);
    rotation = D3DXVECTOR3(0.0f, 0.0f, spin);
    // 1.5 at the start, 1.125 at half the life and 0 at the end: most of the shrinking comes late.
    const float s = 1.5f * (1.0f - t * t);
    scale = D3DXVECTOR3(s, s, 1.0f);
    invalidate();
}

GlintBurst::GlintBurst(int count, const D3DXVECTOR3& position, float minDistance, float maxDistance,
                       float angle, float spread, UColor colour, double rate) {
    throwFan(count, angle, spread, minDistance, maxDistance, [&](float particleAngle, float distance) {
        append(new GlintParticle(position, distance, particleAngle, colour, rate));
    });
}

// --- Spray

SprayParticle::SprayParticle(const D3DXVECTOR3& position, float distance, float angle, double rate,
                             UColor colour)
    : FanParticle(position, distance, angle, colour, rate), spin(kTwoPi * effectRandom()) {
    pSkin = findSkin("particle1:0");
    invalidate();
}

SprayParticle::~SprayParticle() = default;

void SprayParticle::tick(double time, double dt) {
    float t = 0;
    if (!advance(time, dt, t))
        return;
    // Falls from 1.4 through 0.4625 at half the life to 0.15; it does not reach 0, so the blob is
    // still visible when the dead flag ends it.
    const float size = 0.15f + 1.25f * (1.0f - t) * (1.0f - t);
    spin += float(dt * 4.0 * rate);
    // Circles its eased path on a radius that grows to 20 units.
    position = easedPosition(t) + D3DXVECTOR3(std::cos(spin), std::sin(spin), 0.0f) * (20.0f * t);
    scale = D3DXVECTOR3(size, size, 1.0f);
    invalidate();
}

ParticleSpray::ParticleSpray(int count, const D3DXVECTOR3& position, float minDistance, float maxDistance,
                             float angle, float spread, double rate, UColor colour) {
    throwFan(count, angle, spread, minDistance, maxDistance, [&](float particleAngle, float distance) {
        append(new SprayParticle(position, distance, particleAngle, rate, colour));
    });
}

ParticleSpray::~ParticleSpray() = default;
