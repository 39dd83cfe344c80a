/*
 * Two engine trails run on fixed pools of puffs: a puff whose age reaches 1 is respawned in place
 * with new random values, so nothing is allocated while they run. The plain stream moves puffs by
 * a velocity taken from the heading at respawn, so those in flight keep their course when the
 * owner turns. The ship's version adds a flame, drawn as the object itself, and slides each puff
 * from a stored start to a stored end.
 */
#include "game/objects/Exhaust.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/media/Skin.h"
#include "engine/media/Quad.h"
#include "engine/media/Texture.h"
#include "game/objects/EffectSupport.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// A puff's size across the band: full in the middle, half at the edges.
float bandScale(float s) {
    // For s from -1 to 1: the middle gives 0.5 + 0.5 = 1, and at either edge the cosine is 0,
    // which leaves 0.5.
    return 0.5f + 0.5f * std::cos(s * kPi / 2.0f);
}

} // namespace

ExhaustParticle::ExhaustParticle() {
    bSkipVisibility = true;
    setSkin(findSkin("exhaust:0"));
}

Exhaust::Exhaust() {
    prime();
}

Exhaust::~Exhaust() = default;

void Exhaust::prime() {
    for (ExhaustParticle& particle : particles)
        respawn(particle);
    // This has to follow the respawns, which set the age to 0. Only the ages are staggered; the
    // puffs still all start in the band around the origin.
    for (ExhaustParticle& particle : particles)
        particle.age = effectRandom();
}

void Exhaust::respawn(ExhaustParticle& particle) {
    const float s = 2.0f * effectRandom() - 1.0f;
    // A spreadWidth of 8 puts the puff between 4 units on one side of the origin and 4 on the
    // other.
    const float offset = s * spreadWidth / 2.0f;
    particle.age = 0;
    // Puffs at the edge of the band die twice as fast.
    particle.rate = 4.0f + 4.0f * std::fabs(s);
    particle.size = bandScale(s);
    particle.scale.x = particle.size;
    particle.scale.y = particle.size;
    particle.velocity = D3DXVECTOR3(std::cos(heading), std::sin(heading), 0) * speed;
    const float across = heading + kPi / 2.0f;
    particle.position = D3DXVECTOR3(origin.x + std::cos(across) * offset, origin.y + std::sin(across) * offset, 0);
    particle.invalidate();
}

void Exhaust::tick(double /*time*/, double dt) {
    for (ExhaustParticle& particle : particles) {
        particle.position += particle.velocity * float(dt);
        particle.invalidate();
        // The age is still below 1 here, since a puff that reaches 1 is respawned at the end of
        // its tick, so the value fits a byte.
        particle.color = withAlpha(particle.color, uint8_t(255.0f - 255.0f * particle.age));
        particle.age += particle.rate * float(dt);
        if (particle.age >= 1.0f)
            respawn(particle);
    }
}

void Exhaust::render() {
    for (ExhaustParticle& particle : particles)
        particle.render();
}

ExhaustSpaceshipParticle::ExhaustSpaceshipParticle() {
    bSkipVisibility = true;
    setSkin(findSkin("circleBlur:4"));
}

ExhaustSpaceship::ExhaustSpaceship() {
    bSkipVisibility = true;
    // Sets the skin, so it must come before the next line, which divides by the skin's height.
    colorizeExhaust(0);
    lengthScale = length / pSkin->height;
    for (ExhaustSpaceshipParticle& particle : particles) {
        particle.age = effectRandom();
        // Unlike the plain stream's respawn, this one keeps the fraction of the age, so the random
        // stagger survives it.
        respawn(particle);
        particle.bActive = false; // first drawn once its age has run out
    }
}

ExhaustSpaceship::~ExhaustSpaceship() = default;

void ExhaustSpaceship::colorizeExhaust(int32_t colorIndex) {
    QEL_ASSERT(colorIndex<4);
    setSkin(textureFrame(findTexture("exhaustSpaceship"), colorIndex));
}

// With newLength 16, an intensity of 2 gives a flame 32 long and twice as wide, while 0.5 leaves
// the length at 16 and halves the width. A skin must be set, as its height turns the length into a
// scale.
void ExhaustSpaceship::setIntensity(float newLength, float newIntensity) {
    length = newLength;
    intensity = newIntensity;
    if (intensity > 1.0f)
        length *= intensity; // a boost lengthens the flame
    lengthScale = length / pSkin->height;
    widthScale = intensity;
    travel = 60.0f * intensity;
}

// The ages are left alone, so each puff shows again after its next respawn in tick.
void ExhaustSpaceship::reset() {
    for (ExhaustSpaceshipParticle& particle : particles)
        particle.bActive = false;
}

// Takes the exhaust's position and roll of this moment; start and end then stay fixed until the
// next respawn, so a puff does not follow the ship. Puffs at the edge of the band start at half
// size and alpha 32, those in the middle at full size and alpha 160.
void ExhaustSpaceship::respawn(ExhaustSpaceshipParticle& particle) {
    const float s = 2.0f * effectRandom() - 1.0f;
    const float offset = length * 0.5f * s;
    particle.age = std::fmod(particle.age, 1.0f); // an overshooting puff keeps its overshoot
    particle.lifeRate = 1.3f;
    particle.scale.x = bandScale(s);
    particle.scale.y = particle.scale.x;
    // The flame points along its roll + pi.
    const float a = rotation.z + kPi;
    particle.start = position + D3DXVECTOR3(std::cos(a + kPi / 2.0f), std::sin(a + kPi / 2.0f), 0) * offset;
    particle.end = particle.start + D3DXVECTOR3(std::cos(a), std::sin(a), 0) * travel;
    particle.bActive = true;
    particle.startAlpha = uint8_t(160.0f - 128.0f * std::fabs(s));
}

void ExhaustSpaceship::tick(double time, double dt) {
    // About ten flickers a second, wider and shorter at once.
    const float amplitude = std::min(intensity / 8.0f, 0.25f);
    const float f = amplitude * float(std::sin(64.0 * time));
    // At intensity 1, f swings between -0.125 and 0.125, so the width varies by an eighth and the
    // length by about a thirty-second the other way.
    scale = D3DXVECTOR3(widthScale * (1.0f + f), lengthScale / (1.0f + f / 4.0f), 1.0f);
    invalidate();

    // At low detail the puffs freeze where they are.
    if (effectDetail() < 1)
        return;
    // Inactive puffs age as well; that is how they reach the respawn that makes them active.
    for (ExhaustSpaceshipParticle& particle : particles) {
        particle.age += particle.lifeRate * float(dt);
        if (particle.age >= 1.0f)
            respawn(particle);
        // At age 0.5 a puff has covered three quarters of its way, so it shoots out and then slows
        // down.
        particle.position = particle.start + (particle.end - particle.start) * easeOut(particle.age);
        particle.invalidate();
        particle.color = withAlpha(particle.color, uint8_t(float(particle.startAlpha) * (1.0f - particle.age)));
    }
}

void ExhaustSpaceship::render() {
    Renderable::render();
    for (ExhaustSpaceshipParticle& particle : particles)
        if (particle.bActive)
            particle.render();
}
