// The UFO bosses: a flying saucer group whose members are tentacles with guns. The
// saucer carries them, swings them about and makes them fire. `BossUfo` holds what the
// four variants share (body, looks, sounds, hit areas, death and the repositioning
// move that opens every attack cycle); `BossUfo1` to `BossUfo4` choose the tentacles,
// the health, the points and the numbers of the attack cycle. Only the variants are
// ever made, by the boss waves.
//
// Each cycle: state 1 moves the saucer while its tentacles swing down, state 2 aims
// them, state 3 fires a volley, state 4 re-aims for the next volley or starts the next
// cycle. The server decides the aiming and firing; the timed state changes run on its
// state machine and every host enters each state.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "engine/core/ObjectRef.h"
#include "engine/media/Renderable.h"
#include "game/enemies/EnemyGroup.h"

class SoundChannel;
class Tentacle;
class Texture;

class BossUfo : public EnemyGroup {
    QEL_DECLARE_CLASS(BossUfo)
public:
    // The numbers of a variant's attack cycle.
    struct Tuning {
        int32_t basePoints;
        int32_t health;
        double moveSpeed;   // fraction of the repositioning path per second
        int32_t volleys;    // volleys per cycle
        double state1Time;  // = 1 / moveSpeed
        double state3Time;  // after a volley
        double state4Time;  // the re-aim
    };
    static constexpr double kState2Time = 1.0;
    static constexpr double kFirstMoveDelay = 1.0;

    // Vulnerable to damage types 4, 8 and 16; an atom and fifteen random coins; counts
    // in the statistics; does not end when empty.
    BossUfo();
    // The engine hum stops.
    ~BossUfo() override;

    // The group tick; on clients the body animation and the engine's pan.
    void tick(double time, double dt) override;
    // The enemy drawing, then the body.
    void render() override;
    // Clients: a ricochet sound at most every 0.5 s, none on the killing hit.
    void onHit(const D3DXVECTOR3& damageLocation, bool bLethal) override;
    // Points and loot, every enemy shot in flight cleared, and (clients) the explosion.
    void die(GameObject* fromObject) override;

    // The first step of every variant's construct body (every host).
    void local_construct();
    // The move that opens each attack cycle (every host, NetRandom draws).
    void reposition(double speed);

    // The animation frame shown at a phase for a body texture of n skins: the last
    // skin is never reached.
    static int32_t bodyFrame(float phase, int32_t skinCount);

    std::unique_ptr<SoundChannel> engineSound;
    Texture* bodyTexture = nullptr; // a resource
    float bodyPhase = 0;
    double lastRicochetTime = 0;
    Renderable body;

    class ConstructRpc;
    class HitRpc;
    class DieRpc;

protected:
    // The variants' shared steps.
    // A tentacle of kind T by the creation pattern, added as a member, held by `field`.
    template <class T>
    T* addTentacle(const D3DXVECTOR3& relPosition, float restRotation, bool bLong, ObjectRef& field);
    // The attack cycle's state entries with the variant's numbers.
    void enterCycleState(const Tuning& tuning, int32_t& volleyCount);
    // Server only, from the cycle.
    virtual void aimTentacles(float speed);
    virtual void fireTentacles();
    // The variants' snapshot: the Enemy fields, the state machine, the volley count,
    // then the tentacle references in field order.
    void serializeVariant(Packet& packet, int32_t& volleyCount, std::initializer_list<ObjectRef*> refs);

    // The aiming helpers (server only).
    // The ship of one random player, or false when there is none.
    static bool findShipTarget(D3DXVECTOR3& out);
    static D3DXVECTOR3 bottomLeft();
    static D3DXVECTOR3 bottomRight();
    static Tentacle* tentacle(const ObjectRef& ref);
    static void convergeTo(const ObjectRef& ref, const D3DXVECTOR3& target, float speed);
    // The gun shoots from where it is, in the direction it aims.
    static void fireFrom(const ObjectRef& ref);
};

class BossUfo1 : public BossUfo {
    QEL_DECLARE_CLASS(BossUfo1)
public:
    static const Tuning kTuning;

    BossUfo1();
    ~BossUfo1() override;

    void netReplicate(Packet& packet) override;
    void onStateEntered() override;

    void construct();
    void local_construct();

    ObjectRef beamGun{this};
    ObjectRef laserGunLeft{this};
    ObjectRef laserGunRight{this};
    int32_t volleyCount = 0;

    class ConstructRpc;
    class StateChangedRpc;

protected:
    void aimTentacles(float speed) override;
    void fireTentacles() override;
};

class BossUfo2 : public BossUfo {
    QEL_DECLARE_CLASS(BossUfo2)
public:
    static const Tuning kTuning;

    BossUfo2();
    ~BossUfo2() override;

    void netReplicate(Packet& packet) override;
    void onStateEntered() override;

    void construct();
    void local_construct();

    ObjectRef eggGunOuterLeft{this};
    ObjectRef eggGunInnerLeft{this};
    ObjectRef eggGunInnerRight{this};
    ObjectRef eggGunOuterRight{this};
    int32_t volleyCount = 0;

    class ConstructRpc;
    class StateChangedRpc;

protected:
    void aimTentacles(float speed) override;
    void fireTentacles() override;
};

class BossUfo3 : public BossUfo {
    QEL_DECLARE_CLASS(BossUfo3)
public:
    static const Tuning kTuning;

    BossUfo3();
    ~BossUfo3() override;

    void netReplicate(Packet& packet) override;
    void onStateEntered() override;

    void construct();
    void local_construct();

    ObjectRef beamGun{this};
    ObjectRef boltGunOuterLeft{this};
    ObjectRef boltGunInnerLeft{this};
    ObjectRef boltGunInnerRight{this};
    ObjectRef boltGunOuterRight{this};
    int32_t volleyCount = 0;

    class ConstructRpc;
    class StateChangedRpc;

protected:
    void aimTentacles(float speed) override;
    void fireTentacles() override;
};

class BossUfo4 : public BossUfo {
    QEL_DECLARE_CLASS(BossUfo4)
public:
    static const Tuning kTuning;

    BossUfo4();
    ~BossUfo4() override;

    void netReplicate(Packet& packet) override;
    void onStateEntered() override;

    void construct();
    void local_construct();

    ObjectRef beamGunLeft{this};
    ObjectRef laserGunLeft{this};
    ObjectRef eggGunLeft{this};
    ObjectRef eggGunRight{this};
    ObjectRef laserGunRight{this};
    ObjectRef beamGunRight{this};
    int32_t volleyCount = 0;

    class ConstructRpc;
    class StateChangedRpc;

protected:
    void aimTentacles(float speed) override;
    void fireTentacles() override;
};

// Remote calls. Registered for every peer; the variants send their own construct
// calls, and hits, deaths and state changes travel as the Enemy and GameObject calls.
class BossUfo::ConstructRpc : public EnemyConstructCall<BossUfo> {
    QEL_DECLARE_CLASS(ConstructRpc)
public:
    void execute() override;
};

class BossUfo::HitRpc : public EnemyHitCall {
    QEL_DECLARE_CLASS(HitRpc)
};

class BossUfo::DieRpc : public EnemyDieCall {
    QEL_DECLARE_CLASS(DieRpc)
};

// The construct and state calls of the variants.
template <class T>
class BossUfoConstructCall : public EnemyConstructCall<T> {
public:
    void execute() override { this->target->local_construct(); }
};

template <class T>
class BossUfoStateCall : public EnemyTargetRpc<T> {
public:
    void execute() override { this->target->onStateEntered(); }
};

class BossUfo1::ConstructRpc : public BossUfoConstructCall<BossUfo1> {
    QEL_DECLARE_CLASS(ConstructRpc)
};
class BossUfo2::ConstructRpc : public BossUfoConstructCall<BossUfo2> {
    QEL_DECLARE_CLASS(ConstructRpc)
};
class BossUfo3::ConstructRpc : public BossUfoConstructCall<BossUfo3> {
    QEL_DECLARE_CLASS(ConstructRpc)
};
class BossUfo4::ConstructRpc : public BossUfoConstructCall<BossUfo4> {
    QEL_DECLARE_CLASS(ConstructRpc)
};

class BossUfo1::StateChangedRpc : public BossUfoStateCall<BossUfo1> {
    QEL_DECLARE_CLASS(StateChangedRpc)
};
class BossUfo2::StateChangedRpc : public BossUfoStateCall<BossUfo2> {
    QEL_DECLARE_CLASS(StateChangedRpc)
};
class BossUfo3::StateChangedRpc : public BossUfoStateCall<BossUfo3> {
    QEL_DECLARE_CLASS(StateChangedRpc)
};
class BossUfo4::StateChangedRpc : public BossUfoStateCall<BossUfo4> {
    QEL_DECLARE_CLASS(StateChangedRpc)
};
