// A rock that drifts in a straight line at a constant speed while its sprite runs
// through an animation, until it is shot to pieces or leaves the screen. Type 0 is a
// plain rock ("asteroid"), type 1 a lava rock ("asteroidLava"); sizes 0..2 set its
// health, points, scale, hit radius and the pitch of its death sound. It never
// attacks and does not split.
#pragma once

#include <cstdint>

#include "game/enemies/Enemy.h"

class Texture;

class Asteroid : public Enemy {
    QEL_DECLARE_CLASS(Asteroid)
public:
    static constexpr int32_t SIZES = 3;
    // By size: health base (its step is a quarter of it), base points (step 50),
    // scale, and the death sound's pitch offsets.
    static constexpr int32_t kHealthBase[SIZES] = {100, 200, 300};
    static constexpr int32_t kPointsBase[SIZES] = {100, 200, 400};
    static constexpr int32_t kPointsStep = 50;
    static constexpr float kScale[SIZES] = {0.6f, 1.0f, 1.5f};
    static constexpr float kPitchMin[SIZES] = {0.5f, 0.25f, 0.0f};
    static constexpr float kPitchMax[SIZES] = {0.6f, 0.35f, 0.1f};
    static constexpr float kRadius = 24.0f; // times the scale

    Asteroid();
    ~Asteroid() override;

    // Drifts and animates (every host); the server removes one that leaves the field.
    void tick(double time, double dt) override;
    // The Enemy fields, velocity, animRate, type, size.
    void netReplicate(Packet& packet) override;
    // The hit areas, the frame texture, the points and the loot.
    void netPostReplicate() override;
    // The Enemy death, then (clients) smoke or fire and a rock sound.
    void die(GameObject* fromObject) override;

    // Sender; the values are rounded as the peers receive them.
    void construct(int32_t type, const D3DXVECTOR3& position, float speed, float heading, int32_t size);
    void local_construct(int32_t type, const D3DXVECTOR3& position, float speed, float heading, int32_t size);

    // The frame shown at a phase with a texture of n frames (the last is never shown).
    static int32_t frameAt(float animPhase, int32_t frameCount);

    int32_t _type = 0;
    int32_t _size = 0;
    D3DXVECTOR3 velocity{0, 0, 0};
    float animPhase = 0;
    float animRate = 0;
    Texture* frameTexture = nullptr; // a resource

    class ConstructRpc;
    class DieRpc;
};

class Asteroid::ConstructRpc : public EnemyConstructCall<Asteroid> {
    QEL_DECLARE_CLASS(ConstructRpc)
public:
    // A size outside 0..2 fails the message.
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    int32_t _type = 0;
    D3DXVECTOR3 _position{0, 0, 0};
    float _speed = 0;
    float _heading = 0;
    int32_t _size = 0;
};

class Asteroid::DieRpc : public EnemyDieCall {
    QEL_DECLARE_CLASS(DieRpc)
};
