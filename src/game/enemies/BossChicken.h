// The giant chicken bosses: a chicken of six sprites (body, two bent wings, two legs,
// a head of several faces) that glides in from above, then wanders between random
// points of the upper field, flapping, bobbing and leaning into its turns, and drops
// eggs on the players. Hits make it wobble, pull a face and lose feathers; its death
// is an explosion with a scream and a screen shake that also clears every enemy shot
// in flight. The three numbered variants only set numbers; the first one cries and
// shakes the screen as it comes.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "engine/media/Renderable.h"
#include "game/enemies/Enemy.h"

class StripSkin;
class Texture;

class BossChicken : public Enemy {
    QEL_DECLARE_CLASS(BossChicken)
public:
    static constexpr int32_t PARTCOUNT = 6;

    // The parts with their skins; the damage masks and the first egg's delay.
    BossChicken();
    // The parts (with the wings' own skins), then the Enemy part.
    ~BossChicken() override;

    // Motion, the server's next leg, flap, bob, lean and breathing; on clients the
    // wings, legs, face and the wobble's decay; then the Enemy tick.
    void tick(double time, double dt) override;
    // Wings, legs, body, head, then the Enemy drawing.
    void render() override;
    // The Enemy fields, then the base position (x, y) and the flap phase.
    void netReplicate(Packet& packet) override;
    // The hit areas follow first, then every part gets the boss's world matrix.
    void invalidate() override;
    // Clients: wobble, feathers (every 0.1 s at most), a pluck sound (every 0.5 s at
    // most, never on the killing hit).
    void onHit(const D3DXVECTOR3& damageLocation, bool bLethal) override;
    // Points and loot, every enemy shot removed, then the explosion on clients.
    void die(GameObject* fromObject) override;
    // One egg from below the boss, falling straight down (every host alike).
    void attack(const D3DXVECTOR3& position, int32_t attackType) override;

    // Sender and body of the construct call.
    void construct(float initialX);
    void local_construct(float initialX);

    // The look of a moment, as the tick computes it.
    static float breathingFactor(float flapPhase, float hitWobble);
    static float leanAngle(float heading);
    static float wingAngle(float flapPhase, float hitWobble, double time);
    static int32_t headFrame(float hitWobble, int32_t frameCount);

    D3DXVECTOR3 basePosition{0, 0, 0};
    float targetLeft = -300;
    float targetTop = 300;
    float targetRight = 300;
    float targetBottom = -100;
    float flightSpeed = 0;
    float eggSpeedMin = 0;
    float eggSpeedMax = 0;
    float size = 1.0f;
    int32_t startHealth = 0;
    float flapPhase = 0;
    Renderable body;
    Renderable wings[2]; // the second one mirrored; each owns its strip skin
    Renderable legs[2];  // the second one mirrored
    Texture* headFrames = nullptr; // a resource
    Renderable head;
    float hitWobble = 0;
    double lastPluckTime = 0;
    double lastFeatherTime = 0;

    class ConstructRpc;
    class HitRpc;
    class DieRpc;
    class AttackRpc;

protected:
    // The numbers a variant sets.
    struct Tuning {
        int32_t points;
        int32_t health;
        float speed;
        float eggSpeedMin, eggSpeedMax;
        float size;
        float targetBottom;
        double firstAttackDelay;
        double attackIntervalMin, attackIntervalMax;
    };
    void tune(const Tuning& t);
    // The strip skin of a wing.
    StripSkin* wingSkin(int32_t i) const;

private:
    // Server: the next leg toward a random point of the wander box.
    void queueWanderLeg();
    // Clients: wings, legs, face and the wobble's decay.
    void animateParts(double time, double dt);
};

class BossChicken1 : public BossChicken {
    QEL_DECLARE_CLASS(BossChicken1)
public:
    BossChicken1();
    ~BossChicken1() override;

    // Its own construct call: the boss's construction, then its cry and a shake.
    void construct(float initialX);
    void local_construct(float initialX);

    class ConstructRpc;
};

class BossChicken2 : public BossChicken {
    QEL_DECLARE_CLASS(BossChicken2)
public:
    BossChicken2();
    ~BossChicken2() override;
};

class BossChicken3 : public BossChicken {
    QEL_DECLARE_CLASS(BossChicken3)
public:
    BossChicken3();
    ~BossChicken3() override;
};

// The construct call of the chicken bosses: the x of the entrance.
template <class T>
class BossChickenConstructCall : public EnemyConstructCall<T> {
public:
    // A value that is not finite fails the message.
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override { this->target->local_construct(initialX); }

    float initialX = 0;
};

class BossChicken::ConstructRpc : public BossChickenConstructCall<BossChicken> {
    QEL_DECLARE_CLASS(ConstructRpc)
};

class BossChicken1::ConstructRpc : public BossChickenConstructCall<BossChicken1> {
    QEL_DECLARE_CLASS(ConstructRpc)
};

// Registered for every peer; hits, deaths and attacks travel as the Enemy calls.
class BossChicken::HitRpc : public EnemyHitCall {
    QEL_DECLARE_CLASS(HitRpc)
};

class BossChicken::DieRpc : public EnemyDieCall {
    QEL_DECLARE_CLASS(DieRpc)
};

class BossChicken::AttackRpc : public EnemyAttackCall {
    QEL_DECLARE_CLASS(AttackRpc)
};

// One loot index's chance and count.
struct LootEntry {
    int32_t index;
    float chance;
    int32_t count;
};
void setLootTable(Enemy& enemy, std::initializer_list<LootEntry> entries);

// Every child of the game's enemy-shot layer destroyed on every host.
void clearEnemyShots();
// The explosion of a boss on a client: smoke in `smokeColour`, sparks in
// `sparkColour`, fire, then the sound "explosionBoss" at the place. Sizes and speeds
// scale by `s`.
void bossExplosionEffects(const D3DXVECTOR3& position, float s, UColor smokeColour, UColor sparkColour);
// An egg by the creation pattern into the game's enemy-shot layer (every host alike).
void launchEgg(const D3DXVECTOR3& position, float heading, float speed, bool bBigEndian, bool bBig);
