// The common enemy of the waves: a flapping chicken with blinking eyes that follows
// its movers, drops an egg every 3 to 30 s, bounces and squawks when hit and bursts
// into smoke and a feather when killed. Health, points and loot grow with the star
// system and the game's progress; one chicken in 200 is a rare one with three big
// coins. `ChickenWandering` flies Bezier paths to a random player's ship or a random
// point of the field instead of following a formation.
#pragma once

#include <cstdint>

#include "engine/media/Interpolated.h"
#include "engine/media/Renderable.h"
#include "game/enemies/Enemy.h"

class Texture;

class Chicken : public Enemy {
    QEL_DECLARE_CLASS(Chicken)
public:
    static constexpr int32_t SKINCOUNT = 25;
    static constexpr int32_t RARESKIN = 24;
    // Star system 0..12 -> default body skin.
    static constexpr int32_t kPlanetSkins[14] = {0, 0, 3, 6, 9, 12, 12, 15, 18, 21, 0, 0, 24, 24};

    Chicken();
    ~Chicken() override;

    // Motion, wings, bob and squash, blink, hurt bounce, then the Enemy tick.
    void tick(double time, double dt) override;
    // Wings, body, then the closed eyes while blinking (detail 1 or more).
    void render() override;
    // The Enemy fields, the skin number and the bank flag.
    void netReplicate(Packet& packet) override;
    // The egg schedule, the points, the loot by the game's progress and the skin.
    void netPostReplicate() override;
    void onHit(const D3DXVECTOR3& damageLocation, bool bLethal) override;
    void die(GameObject* fromObject) override;
    // Lays an egg below the position (every host).
    void attack(const D3DXVECTOR3& position, int32_t attackType) override;

    // Senders.
    void construct();
    void setSkinEnum(int32_t skinEnum);
    void setBank(bool bBank);
    // Bodies.
    void local_construct();
    void local_setSkinEnum(int32_t skinEnum);

    // The body skin of `_skinEnum`; outside 0..24 fatal ("Unknown skin.").
    void updateSkinEnum();
    // The default skin of the current star system.
    static int32_t planetSkinEnum();
    // The wing frame of a phase for a texture of n frames.
    static int32_t wingFrame(float wingPhase, int32_t frameCount);

    float bodyScale = 1.0f;
    float wingRate = 1.0f;
    float blinkDuration = 0;
    int32_t _skinEnum = 0;
    bool _bBank = false;
    double lastPluckTime = 0;
    float wingPhase = 0;
    Texture* wingsTexture = nullptr; // a resource
    InterpolatedValue hurtOffset;
    Renderable wings;
    Renderable blink;
    double blinkTimer = 0;

    class ConstructRpc;
    class SetSkinEnumRpc;
    class SetBankRpc;
    class HitRpc;
    class DieRpc;
    class AttackRpc;
};

class ChickenWandering : public Chicken {
    QEL_DECLARE_CLASS(ChickenWandering)
public:
    ChickenWandering();
    ~ChickenWandering() override;

    // The chicken's tick; on the server a new path whenever the old one ended.
    void tick(double time, double dt) override;

private:
    void queueWanderPath();
};

// Remote calls.
class Chicken::ConstructRpc : public EnemyConstructCall<Chicken> {
    QEL_DECLARE_CLASS(ConstructRpc)
public:
    void execute() override;
};

class Chicken::SetSkinEnumRpc : public EnemyTargetRpc<Chicken> {
    QEL_DECLARE_CLASS(SetSkinEnumRpc)
public:
    // A skin outside 0..24 fails the message.
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    int32_t _skinEnum = 0;
};

class Chicken::SetBankRpc : public EnemyTargetRpc<Chicken> {
    QEL_DECLARE_CLASS(SetBankRpc)
public:
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    bool _bBank = false;
};

// Registered for every peer; hits, deaths and attacks travel as the Enemy calls.
class Chicken::HitRpc : public EnemyHitCall {
    QEL_DECLARE_CLASS(HitRpc)
};

class Chicken::DieRpc : public EnemyDieCall {
    QEL_DECLARE_CLASS(DieRpc)
};

class Chicken::AttackRpc : public EnemyAttackCall {
    QEL_DECLARE_CLASS(AttackRpc)
};

// The effects of a chicken's death on a client: smoke, a feather (detail 1 or more) and
// one of the six death sounds, into the game's over-effect layer.
void chickenDeathEffects(const D3DXVECTOR3& position, int smokeCount);
// The hurt reaction both chickens share: the bounce jumps to 8 and eases back to 0.
void startHurtBounce(InterpolatedValue& hurtOffset);
// One of the six pluck sounds at the place (pitch 1 .. 1.2) when more than 0.5 s of
// engine time passed since `lastPluckTime`, which then becomes now.
void pluckIfDue(double& lastPluckTime, const D3DXVECTOR3& position);
// An egg laid at `position` - (0, drop, 0), falling straight down, into the game's
// enemy-shot layer, with its sound (every host).
void layEgg(const D3DXVECTOR3& position, float drop);
