/*
 * Moves the ship along its sequencer's path, launches eggs from its back and shows its hits and
 * death. The constructor only sets the tuning; Enemy::tick reads the schedule and calls back into
 * attack through a remote call. That body runs on every host, but the egg is made on the server
 * alone.
 */
#include "game/enemies/EggShip.h"

#include "engine/core/QelBaseRpc.h"
#include "engine/media/Vector.h"
#include "engine/net/NetRole.h"
#include "game/enemies/Egg.h"
#include "game/enemies/EnemyHelpers.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/ParticleBurst.h"
#include "game/session/GameController.h"

QEL_IMPLEMENT_DYNAMIC(EggShip)
QEL_IMPLEMENT_DYNAMIC_NAMED(EggShip::ConstructRpc, EggShip_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(EggShip::HitRpc, EggShip_HitRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(EggShip::AttackRpc, EggShip_AttackRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(EggShip::DieRpc, EggShip_DieRpc)

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int32_t kPoints = 7000;
constexpr float kRadius = 40.0f;

} // namespace

EggShip::EggShip() {
    setSkin(findSkin("eggShip:0"));
    basePoints = kPoints;
    attackIntervalMin = 3.0;
    // Equal limits make the pause exactly 3 s. The four shots of a burst are 0.25 s apart, so
    // bursts start about 3.75 s apart.
    attackIntervalMax = 3.0;
    attacksPerBurst = 4;
    burstInterval = 0.25;
    setLoot(LOOT_COINRANDOM, 0.1f, 4);
    invalidate();
}

EggShip::~EggShip() = default;

void EggShip::construct() {
    ConstructRpc call;
    sendCall(call, this);
}

void EggShip::local_construct() {
    // Goes first on every host, so that the sequencer and carried node are registered in the same
    // order everywhere.
    Enemy::local_construct();
    // In star system 3 this is 1000 + 2 x 200 = 1400.
    setHealth(planetScaled(1000, 200));
    createHitArea(D3DXVECTOR3(0, 0, 0), kRadius);
}

void EggShip::tick(double time, double dt) {
    // The motion runs and is copied into the ship before Enemy::tick, so an attack sent from there
    // starts at this tick's place, not the last one's.
    tickMotion(time, dt);
    if (motionSequencer) {
        const D3DXVECTOR3 turn(rotation.x, rotation.y, motionSequencer->absOutputHeading);
        set(nullptr, &motionSequencer->absOutputPos, &turn, nullptr);
    }
    Enemy::tick(time, dt);
}

void EggShip::attack(const D3DXVECTOR3&, int32_t) {
    {
        NestedBroadcastGuard server;
        GameController* gc = GC;
        if (!server.bSkip && gc && gc->enemyShotLayer) {
            const D3DXVECTOR3 launch = transformCoord(D3DXVECTOR3(kLaunchX, 0, 0), xform);
            // The egg gets this heading plus pi, which sends it out opposite to the ship's flight.
            const float h = motionSequencer ? motionSequencer->absOutputHeading : 0.0f;
            auto* egg = new Egg;
            THEROLE->registerObject(egg);
            // The values as the clients receive them, so that every host flies the same egg.
            egg->construct(quantizedPlanePoint(launch), quantizeFloat16(h + kPi), quantizeFloat16(kEggSpeed), false,
                           true);
            egg->rpc_netPostReplicate();
            egg->rpc_netPostInitialState();
            gc->enemyShotLayer->rpc_addChild(egg);
        }
    }
    playSoundAt(findSound("tubePop"), position, 0.5f, 0.7f);
}

void EggShip::onHit(const D3DXVECTOR3& damageLocation, bool bLethal) {
    Enemy::onHit(damageLocation, bLethal);
    ricochetIfDue(lastRicochetTime, damageLocation, bLethal);
}

void EggShip::die(GameObject* fromObject) {
    Enemy::die(fromObject);
    NestedServerCallGuard client;
    // Only the effects are left out on a host that is no client; Enemy::die above has to run
    // everywhere.
    if (client.bSkip) return;
    addOverEffect(new ExplosionBurst(5, position, 25, 100, 0, 2 * kPi, 1.0, 2.0, 4.0f, 5.0f, 0xFFFF8080));
    playSoundAt(findSound("explosionMedium"), position, 0.0f, 0.5f);
}

void EggShip::ConstructRpc::execute() { target->local_construct(); }
