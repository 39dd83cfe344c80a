// The base of every enemy and boss in play, and of the enemy groups: hit points with
// the damage rule (masks, difficulty, player count), a timed attack schedule decided
// by the server, death with points for the killer's player, a notice to the group,
// loot, a node of carried pickups, and the motion sequencer that moves it.
//
// Damage is applied and onHit, die and attack run on every host alike; the schedule,
// the end of motion, the group notice and the loot are the server's. Subclasses set
// their tuning (health, points, attack timing, loot, masks) and override the hooks.
//
// Creating one, in a body every host runs or on the server: new, registerObject, the
// subclass's construct call (its body calls Enemy::local_construct first), then
// rpc_netPostReplicate, rpc_netPostInitialState and the add-child into a layer or group.
#pragma once

#include <cstdint>

#include "engine/net/RPC.h"
#include "game/objects/GameObject.h"
#include "game/objects/MotionSequencer.h"

class BezierMover;
class Collectible;
class EnemyGroup;
class Packet;

class Enemy : public GameObject, public MotionFrameHolder {
    QEL_DECLARE_CLASS(Enemy)
public:
    static constexpr int32_t LOOTCOUNT = 11;
    // The loot indices: the pickup kind each chance and count stands for.
    enum Loot : int32_t {
        LOOT_POWERUP = 0,    // an atom, capped by the players
        LOOT_GIFT = 1,       // a gift of a random weapon, capped by the players
        LOOT_FOOD1 = 2,      // food type 1
        LOOT_NOTHING = 3,    // drops nothing
        LOOT_COIN2 = 4,      // coin type 2
        LOOT_COINRANDOM = 5, // coin type 0, 1 or 2
        LOOT_FOOD8 = 6,
        LOOT_FOOD7 = 7,
        LOOT_FOOD6 = 8,
        LOOT_FOODRANDOM = 9, // food type 2, 3, 4 or 5
        LOOT_FOOD0 = 10,
    };
    // The debug drawing bit of the engine's debugLevel.
    static constexpr int32_t DEBUG_ENEMIES = 0x100;

    // At (0, 512, 0); the debug skin with debugLevel bit 0x100.
    Enemy();
    // The carried node (with what it still holds) and the sequencer go with it.
    ~Enemy() override;

    // Server: the end of motion and the attack schedule; then the QelBase tick.
    void tick(double time, double dt) override;
    // The GameObject drawing; with the debug bit also the motion and the health.
    void render() override;
    // The GameObject fields, the carried node, the sequencer, the health. A read that
    // gives the enemy other nodes than it holds, or nodes with a parent or another
    // enemy's, fails.
    void netReplicate(Packet& packet) override;
    // The hit areas into the game's enemy-area list.
    void netPostReplicate() override;
    // The damage rule; the damage dealt.
    int hit(GameObject* fromObject, int amount, int damageType, const D3DXVECTOR3& location,
            HitArea* hitArea) override;

    // Hooks, run on every host through their remote calls.
    virtual void onHit(const D3DXVECTOR3& damageLocation, bool bLethal);
    // Server half (group notice, dead flag, loot), then points and the kill count.
    virtual void die(GameObject* fromObject);
    virtual void attack(const D3DXVECTOR3& position, int32_t attackType);
    // Server only: the carried items (or, with none, a loot roll) into the pickup layer.
    virtual void dropLoot();

    MotionSequencer* getMotionSequencer() const override { return motionSequencer; }
    // Also the sequencer and the carried-items node.
    bool isBuilt() const override;

    // The construct body every subclass's own runs first: the sequencer and the carried
    // node, registered under the next ids, and the spawn count.
    void local_construct();
    // Senders.
    void setHealth(int32_t health);
    void addCarried(Collectible* item);
    void sendHit(const D3DXVECTOR3& damageLocation, bool bLethal);
    void sendDie(GameObject* fromObject);
    // The position is rounded as the peers receive it, for the server's body too.
    void sendAttack(const D3DXVECTOR3& position, int32_t attackType);
    // Bodies.
    void local_setHealth(int32_t health);
    void local_addCarried(Collectible* item);

    // Chance and count of one loot index (0..10, unchecked).
    void setLoot(int32_t index, float chance, int32_t count);
    // Server only: rolls the loot table into the carried node.
    void rollLoot();
    // base + max(star system - 1, 0) x step.
    static int32_t planetScaled(int32_t base, int32_t step);
    // The weapon type of a gift for a star system (C generator draw).
    static int32_t rollGiftType(int32_t planet, bool bForkUnlocked);
    // Coin type of loot index 5 (two C generator draws).
    static int32_t rollCoinType();

    // The game's star system (0 outside a game).
    static int32_t currentPlanet();
    // The group the sequencer follows, or null.
    EnemyGroup* getGroup() const;
    // Ticks the sequencer (when there is one).
    void tickMotion(double time, double dt);

    MotionSequencer* motionSequencer = nullptr;
    bool bCountsForStatistics = true;
    int32_t health = 0;
    double attackIntervalMin = 0;
    double attackIntervalMax = 0;
    double firstAttackDelay = 0;
    int32_t attacksPerBurst = 1;
    double burstInterval = 0;
    float lootChance[LOOTCOUNT] = {};
    int32_t lootCount[LOOTCOUNT] = {};
    double nextAttackTime = 0;
    int32_t burstCount = 0;
    // A registered plain node; its children are the carried pickups.
    QelBase* carriedItems = nullptr;

    class ConstructRpc;
    class AddCarriedRpc;
    class SetHealthRpc;
    class HitRpc;
    class DieRpc;
    class AttackRpc;

private:
    // The server's part of the tick.
    void serverTick(double time);
    // attackIntervalMin + (max - min) x rand()/32768, in single precision.
    double randomPause() const;
    // The damage number over the hit, on a client with the unlockable on.
    void showDamage(int32_t damage, const D3DXVECTOR3& location) const;
};

// The calls of the enemies: every host runs them; clients may not make them. T is the
// class the target must be on receipt.
template <class T>
using EnemyTargetRpc = TargetRpc<T>;

// The shapes of the hit, die and attack calls. Every enemy class registers its own
// named copy (class X::HitRpc : public EnemyHitCall {...}) so that each peer knows the
// class; the base's calls are the ones sent.
class EnemyHitCall : public EnemyTargetRpc<Enemy> {
public:
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    D3DXVECTOR3 damageLocation{0, 0, 0};
    bool bLethal = false;
};

class EnemyDieCall : public EnemyTargetRpc<Enemy> {
public:
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    GameObject* fromObject = nullptr;
};

class EnemyAttackCall : public EnemyTargetRpc<Enemy> {
public:
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    D3DXVECTOR3 _position{0, 0, 0};
    int32_t attackType = 0;
};

// The base of every enemy's construct call: on receipt, a construct of an enemy that
// already holds what a construct makes (a second one, or one after a copy) fails the
// message.
template <class T>
class EnemyConstructCall : public EnemyTargetRpc<T> {
public:
    void serialize(Packet& packet) override {
        EnemyTargetRpc<T>::serialize(packet);
        failIfBuilt(packet, this->target);
    }
};

// Registered; no operation sends it (the subclasses send their own construct calls).
class Enemy::ConstructRpc : public EnemyConstructCall<Enemy> {
    QEL_DECLARE_CLASS(ConstructRpc)
public:
    void execute() override;
};

class Enemy::AddCarriedRpc : public EnemyTargetRpc<Enemy> {
    QEL_DECLARE_CLASS(AddCarriedRpc)
public:
    // A pickup the root does not let the carried node adopt fails the message.
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    // Skipped when the pickup is unknown here or already in a list.
    void execute() override;

    Collectible* _carried = nullptr;
};

class Enemy::SetHealthRpc : public EnemyTargetRpc<Enemy> {
    QEL_DECLARE_CLASS(SetHealthRpc)
public:
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    int32_t _health = 0;
};

class Enemy::HitRpc : public EnemyHitCall {
    QEL_DECLARE_CLASS(HitRpc)
};

class Enemy::DieRpc : public EnemyDieCall {
    QEL_DECLARE_CLASS(DieRpc)
};

class Enemy::AttackRpc : public EnemyAttackCall {
    QEL_DECLARE_CLASS(AttackRpc)
};

// The point as the peers receive it (x and y as 16-bit floats, z 0).
D3DXVECTOR3 quantizedPlanePoint(const D3DXVECTOR3& v);
// Server: a new registered BezierMover at that speed from p0 (tangent t0) to p1
// (tangent t1), appended to the sequencer. The points are rounded as the peers receive
// them, so every host flies the same path.
BezierMover* queueBezierPath(MotionSequencer* sequencer, float speed, bool bTimeBased, const D3DXVECTOR3& p0,
                             const D3DXVECTOR3& t0, const D3DXVECTOR3& p1, const D3DXVECTOR3& t1);
