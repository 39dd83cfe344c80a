// Short-lived clouds of sprite particles thrown out from one point: explosions, smoke
// and glints. A burst is a plain node whose only children are its particles; it makes
// them all at once and ends itself when the last one has gone. Local effects only:
// never registered with a role, and their randomness is the cosmetic generator's.
#pragma once

#include <cmath>
#include <numbers>

#include "engine/core/QelBase.h"
#include "engine/media/Renderable.h"
#include "game/objects/EffectSupport.h"

class Texture;

// The fan every burst, spray and spark flare throws its particles in: for each of
// `count` particles, s = 2u - 1 gives the angle angle + s x spread / 2, then a
// distance is drawn between the bounds; a fan narrower than a full circle shortens it
// by cos(s x pi / 2) so the cloud has a rounded front. `make(angle, distance)` then
// draws whatever else its particle needs.
template <class Make>
void throwFan(int count, float angle, float spread, float minDistance, float maxDistance, Make&& make) {
    constexpr float kPi = std::numbers::pi_v<float>;
    for (int i = 0; i < count; ++i) {
        const float s = 2.0f * effectRandom() - 1.0f;
        const float particleAngle = angle + s * spread / 2.0f;
        float distance = minDistance + effectRandom() * (maxDistance - minDistance);
        if (spread < 2.0f * kPi)
            distance *= std::cos(s * kPi / 2.0f);
        make(particleAngle, distance);
    }
}

// Where a particle thrown from `start` along `angle` comes to rest.
D3DXVECTOR3 fanEnd(const D3DXVECTOR3& start, float angle, float distance);
// The curve the particles slow down along: the quadratic ease-out 1 - (1 - t)².
constexpr int kEaseOut = 2;

// What every particle of a fan has: the way from its start to its end point, eased
// out over a life of 1 / rate seconds, and never culled.
class FanParticle : public Renderable {
public:
    ~FanParticle() override;

    D3DXVECTOR3 start{0, 0, 0};
    D3DXVECTOR3 end{0, 0, 0};
    double rate = 1; // progress per second: the particle lives 1 / rate seconds

protected:
    FanParticle(const D3DXVECTOR3& position, float distance, float angle, UColor colour, double rate);
    // QelBase::tick, then the progress t = rate x age; false, with the dead flag
    // raised, once t has passed 1.
    bool advance(double time, double dt, float& t);
    // Where the eased way has got to at t.
    D3DXVECTOR3 easedPosition(float t) const;
};

// One particle of a burst: runs once through the texture's frames while it slows to a
// stop at its end point, with a fixed random roll and its size as scale.
class BurstParticle : public FanParticle {
public:
    // Draws its roll. No skin until the first tick picks a frame.
    BurstParticle(const D3DXVECTOR3& position, float distance, float angle, float size, UColor colour,
                  Texture* frames, double rate);
    ~BurstParticle() override;

    void tick(double time, double dt) override;

    Texture* frames = nullptr; // not owned; at least one frame
};

class ParticleBurst : public QelBase {
public:
    // Throws `count` particles of the texture; rate and size are drawn per particle
    // (rate first). Note the order: sizes before rates.
    ParticleBurst(int count, const D3DXVECTOR3& position, float minDistance, float maxDistance, float angle,
                  float spread, float minSize, float maxSize, UColor colour, Texture* frames, double minRate,
                  double maxRate);
    ~ParticleBurst() override;

    // The particles, then the dead flag once none is left.
    void tick(double time, double dt) override;

protected:
    // For the bursts that make their particles themselves.
    ParticleBurst();
};

// A burst of "explosion" frames. Rates before sizes.
class ExplosionBurst : public ParticleBurst {
public:
    ExplosionBurst(int count, const D3DXVECTOR3& position, float minDistance, float maxDistance, float angle,
                   float spread, double minRate, double maxRate, float minSize, float maxSize, UColor colour);
};

// A burst of "smoke" frames. Rates before sizes.
class SmokeBurst : public ParticleBurst {
public:
    SmokeBurst(int count, const D3DXVECTOR3& position, float minDistance, float maxDistance, float angle,
               float spread, double minRate, double maxRate, float minSize, float maxSize, UColor colour);
};

// A spinning "glint:0" star that shrinks away as it slows to a stop.
class GlintParticle : public FanParticle {
public:
    GlintParticle(const D3DXVECTOR3& position, float distance, float angle, UColor colour, double rate);
    ~GlintParticle() override;

    void tick(double time, double dt) override;

    float spin = 0; // radians; starts random
};

// Glints where a cone beam touches its target; every glint lives 1 / rate seconds.
class GlintBurst : public ParticleBurst {
public:
    GlintBurst(int count, const D3DXVECTOR3& position, float minDistance, float maxDistance, float angle,
               float spread, UColor colour, double rate);
};

// A "particle1:0" blob that circles its eased path on a growing radius as it shrinks.
class SprayParticle : public FanParticle {
public:
    SprayParticle(const D3DXVECTOR3& position, float distance, float angle, double rate, UColor colour);
    ~SprayParticle() override;

    void tick(double time, double dt) override;

    float spin = 0; // radians; starts random
};

// The spiralling spray of one bullet and one enemy gun; every particle lives
// 1 / rate seconds, and the spray ends with its last particle like a burst.
class ParticleSpray : public ParticleBurst {
public:
    ParticleSpray(int count, const D3DXVECTOR3& position, float minDistance, float maxDistance, float angle,
                  float spread, double rate, UColor colour);
    ~ParticleSpray() override;
};
