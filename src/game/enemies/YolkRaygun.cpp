/*
 * Runs a gun that slides to a random spot, charges, fires a beam downward and rests, over and
 * over. local_construct places it and schedules the first move; from then on each state entry
 * schedules the next state, except that a move ends in tick, once the motion sequencer has no
 * mover left. The sequencer holds the plain straight-line position, and tick derives the visible,
 * bobbing one from it.
 */
#include "game/enemies/YolkRaygun.h"

#include <cmath>

#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/core/QelBaseRpc.h"
#include "engine/net/NetRole.h"
#include "game/enemies/EnemyHelpers.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/Mover.h"
#include "game/players/BulletEnemy.h"
#include "game/session/GameController.h"

QEL_IMPLEMENT_DYNAMIC(YolkRaygun)
QEL_IMPLEMENT_DYNAMIC_NAMED(YolkRaygun::ConstructRpc, YolkRaygun_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(YolkRaygun::AttackRpc, YolkRaygun_AttackRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(YolkRaygun::StateChangedRpc, YolkRaygun_StateChangedRpc)

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kRadius = 24.0f;
constexpr float kBarrel = 48.0f;
constexpr float kBeamDrop = 120.0f;
constexpr float kBeamSpread = 0.19634955f; // pi / 16
constexpr double kBeamTimeFactor = 0.75;

} // namespace

YolkRaygun::YolkRaygun() {
    setSkin(findSkin("yolkRaygun:0"));
    invalidate();
}

YolkRaygun::~YolkRaygun() = default;

D3DXVECTOR3 YolkRaygun::bobbed(const D3DXVECTOR3& p) {
    // The dip is deepest in the middle of the frame: at kHeight 150, x = 0 gives 150 - 110 = 40, x
    // = 250 about 72, and x = 500 the full 150 because the cosine is 0 there.
    return D3DXVECTOR3(p.x, p.y - kBobDepth * std::cos(kPi * p.x / 1000), p.z);
}

void YolkRaygun::construct(float movementXmin, float movementXmax) {
    ConstructRpc call;
    call._movementXmin = quantizeFloat16(movementXmin);
    call._movementXmax = quantizeFloat16(movementXmax);
    sendCall(call, this);
}

void YolkRaygun::local_construct(float movementXmin, float movementXmax) {
    Enemy::local_construct();
    _movementXmin = movementXmin;
    _movementXmax = movementXmax;
    rotation.z = 3 * kPi / 2;
    invalidate();
    const float x = _movementXmin + THEROLE->netRandom.getF(_movementXmax - _movementXmin);
    motionSequencer->setRelOutput(D3DXVECTOR3(x, kHeight, 0), 0, 1.0f);
    createHitArea(D3DXVECTOR3(kBarrel, 0, 0), kRadius);
    // The first move is held back by 7 to 8 seconds; the random part means that two guns built
    // together need not start in step.
    setState(STATE_MOVE, 7.0 + double(THEROLE->netRandom.getF(1.0f)));
}

void YolkRaygun::netReplicate(Packet& packet) {
    Enemy::netReplicate(packet);
    stateBase.serialize(packet);
    packet.doFloat16(_movementXmin);
    packet.doFloat16(_movementXmax);
}

void YolkRaygun::tick(double time, double dt) {
    // Twice: the gun's movers run at twice their set rate.
    tickMotion(time, dt);
    tickMotion(time, dt);
    if (motionSequencer) {
        // The bob is computed afresh from the sequencer's output and not written back to it, so it
        // cannot build up from tick to tick.
        const D3DXVECTOR3 at = bobbed(motionSequencer->absOutputPos);
        set(nullptr, &at, nullptr, nullptr);
    }
    {
        // A move is over when the sequencer has no child left, so onStateEntered must attach the
        // mover on entering STATE_MOVE; without one the gun would charge at the next tick. The
        // other states schedule their own successors and are not checked here.
        NestedBroadcastGuard server;
        if (!server.bSkip && stateBase.state == STATE_MOVE && motionSequencer && !motionSequencer->firstChild)
            setState(STATE_CHARGE, 0);
    }
    Enemy::tick(time, dt);
}

void YolkRaygun::onStateEntered() {
    switch (stateBase.state) {
    case STATE_MOVE: {
        if (!motionSequencer) break;
        const float x = _movementXmin + THEROLE->netRandom.getF(_movementXmax - _movementXmin);
        auto* mover = new MoveToMover;
        THEROLE->registerObject(mover);
        // The speed counts double because tick runs the motion twice: 300 units take about one
        // second, not two.
        mover->setup(kMoveSpeed, false, D3DXVECTOR3(x, kHeight, 0));
        mover->rpc_netPostReplicate();
        mover->rpc_netPostInitialState();
        motionSequencer->rpc_addChild(mover);
        break;
    }
    case STATE_CHARGE:
        playSoundAt(findSound("yolkBeamCharge"), position, 0.0f, 0.0f);
        setState(STATE_FIRE, kChargeTime);
        break;
    case STATE_FIRE: {
        AttackRpc call;
        call._position = quantizedPlanePoint(position);
        call.attackType = 1;
        sendCall(call, this);
        // Rest is entered without a delay and does the waiting itself, so the next move starts
        // about 1.0 + 1.5 = 2.5 seconds after charging began.
        setState(STATE_REST, 0);
        break;
    }
    case STATE_REST: setState(STATE_MOVE, kRestTime); break;
    default: break;
    }
}

void YolkRaygun::attack(const D3DXVECTOR3& at, int32_t) {
    GameController* gc = GC;
    // Without a game or its shot layer there is nothing to attach the beam to, so none is created.
    if (!gc || !gc->enemyShotLayer) return;
    auto* beam = new BulletTaperBeamYolk;
    THEROLE->registerObject(beam);
    beam->construct(this, at + D3DXVECTOR3(0, -kBeamDrop, 0), 3 * kPi / 2, kBeamSpread, kBeamTimeFactor);
    beam->rpc_netPostReplicate();
    beam->rpc_netPostInitialState();
    gc->enemyShotLayer->rpc_addChild(beam);
}

// ---------------------------------------------------------------------------
// Calls

void YolkRaygun::ConstructRpc::serialize(Packet& packet) {
    EnemyConstructCall<YolkRaygun>::serialize(packet);
    packet.doFloat16(_movementXmin);
    packet.doFloat16(_movementXmax);
}

void YolkRaygun::ConstructRpc::addPropertiesTo(BasicLink* list) {
    addPropertyFloat(list, "_movementXmin", _movementXmin);
    addPropertyFloat(list, "_movementXmax", _movementXmax);
}

void YolkRaygun::ConstructRpc::execute() { target->local_construct(_movementXmin, _movementXmax); }

void YolkRaygun::StateChangedRpc::execute() { target->onStateEntered(); }
