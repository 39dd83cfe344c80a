/*
 * Runs a chicken whose balloons act as extra lives. When its health runs out, die normally raises
 * the stage instead of ending the enemy, and the stage call then refills the health and swaps the
 * skin. Reaching MAXSTAGE also clears the flight path, and the server queues a single fall to
 * below the field. Only a falling chicken, or one hit with a huge overshoot, goes on to
 * Enemy::die. The hurt bounce, pluck, egg and death effects are the plain chicken's.
 */
#include "game/enemies/ChickenBalloon.h"

#include <cmath>

#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/core/Qel.h"
#include "engine/core/QelBaseRpc.h"
#include "engine/media/QelGraphics.h"
#include "engine/net/NetRole.h"
#include "game/enemies/Chicken.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/Mover.h"

QEL_IMPLEMENT_DYNAMIC(ChickenBalloon)
QEL_IMPLEMENT_DYNAMIC_NAMED(ChickenBalloon::ConstructRpc, ChickenBalloon_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(ChickenBalloon::SetStageRpc, ChickenBalloon_SetStageRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(ChickenBalloon::AttackRpc, ChickenBalloon_AttackRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(ChickenBalloon::HitRpc, ChickenBalloon_HitRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(ChickenBalloon::DieRpc, ChickenBalloon_DieRpc)

namespace {

constexpr float kTwoPi = 6.28318530717959f;
constexpr int32_t kHurtCurve = 2; // quadratic ease-out
constexpr float kHurtSpeed = 4.0f;
constexpr float kSwingRate = 4.0f; // radians per second
constexpr float kSpinRate = 6.0f;  // radians per second while falling
constexpr float kFallSpeed = 100.0f;

float fieldHeight() { return theQel && theQel->graphics ? float(theQel->graphics->fovHeight) : 600.0f; }

} // namespace

ChickenBalloon::ChickenBalloon() : hurtOffset(kHurtCurve, kHurtSpeed, true, false) {
    setSkin(findSkin("chickenBalloon:0"));
    setLoot(LOOT_FOOD7, 1.0f / 60.0f, 1);
    setLoot(LOOT_FOOD6, 0.025f, 1);
    setLoot(LOOT_FOODRANDOM, 0.05f, 1);
    setLoot(LOOT_FOOD0, 1.0f, 1);
}

ChickenBalloon::~ChickenBalloon() = default;

// Each further balloon pops higher: stage 0 gives -0.25, 1 gives 0.0625, 2 gives 0.375 and 3 gives
// 0.6875.
float ChickenBalloon::popPitch(int32_t stage) { return 1.25f * float(stage) / 4 - 0.25f; }

void ChickenBalloon::construct(int32_t startingStage) {
    ConstructRpc call;
    call.startingStage = startingStage;
    sendCall(call, this);
}

void ChickenBalloon::local_construct(int32_t startingStage) {
    Enemy::local_construct();
    QEL_ASSERT(startingStage<MAXSTAGE);
    // The stage call also sets the health and the skin, so neither is set here.
    setStage(startingStage);
    // The chicken under the balloons is the target, not the balloons.
    createHitArea(D3DXVECTOR3(0, -30, 0), 16);
}

void ChickenBalloon::setStage(int32_t stage) {
    SetStageRpc call;
    call._enemyStage = stage;
    sendCall(call, this);
}

void ChickenBalloon::local_setStage(int32_t stage) {
    _enemyStage = stage;
    if (stage == MAXSTAGE && motionSequencer) {
        // Whatever movers are still queued must go first, or the chicken would finish its old path
        // before falling.
        motionSequencer->clear();
        NestedBroadcastGuard server;
        if (!server.bSkip) {
            // The end of the fall removes the chicken, so one that nobody shoots does not stay
            // below the field.
            motionSequencer->setKillWhenDone(true);
            auto* fall = new MoveToMover;
            THEROLE->registerObject(fall);
            // Straight down from the current x. With a field height of 600 the goal is y = -360,
            // which is 60 units beyond the bottom edge at -300.
            fall->setup(kFallSpeed, false,
                        quantizedPlanePoint(D3DXVECTOR3(motionSequencer->absOutputPos.x, -1.2f * fieldHeight() / 2, 0)));
            fall->rpc_netPostReplicate();
            fall->rpc_netPostInitialState();
            motionSequencer->rpc_addChild(fall);
        }
    }
    // Every stage starts with full health, the falling one included; damage beyond what the last
    // balloon could take is not carried over.
    setHealth(planetScaled(100, 25));
    updateStageSkin();
}

void ChickenBalloon::updateStageSkin() {
    if (_enemyStage < 0 || _enemyStage > MAXSTAGE) QEL_ERROR("Unknown stage.");
    setSkin(findSkin(format("chickenBalloon:%d", _enemyStage)));
}

void ChickenBalloon::netReplicate(Packet& packet) {
    Enemy::netReplicate(packet);
    packet.doInt(_enemyStage);
    packet.doFloat16(swingPhase);
    // Rejected while reading, since netPostReplicate calls updateStageSkin, which raises an error
    // for such a stage.
    if (!packet.bWriting && (_enemyStage < 0 || _enemyStage > MAXSTAGE)) packet.fail();
}

void ChickenBalloon::netPostReplicate() {
    Enemy::netPostReplicate();
    attackIntervalMin = 3.0;
    attackIntervalMax = 10.0;
    basePoints = planetScaled(5000, 1000);
    updateStageSkin();
}

void ChickenBalloon::tick(double time, double dt) {
    tickMotion(time, dt);
    D3DXVECTOR3 at = motionSequencer ? motionSequencer->absOutputPos : position;
    at.y += hurtOffset.value;
    D3DXVECTOR3 turn = rotation;
    if (_enemyStage < MAXSTAGE) {
        swingPhase += kSwingRate * float(dt);
        // One correction is enough while a tick adds less than a full turn, which at 4 radians per
        // second means ticks shorter than about 1.5 s.
        if (swingPhase >= kTwoPi) swingPhase -= kTwoPi;
        if (swingPhase < 0) swingPhase += kTwoPi;
        // The sway sets the angle outright, at most 0.1 radians either way, while the spin below
        // adds to the current rotation, one turn in about a second.
        turn.z = 0.1f * std::cos(swingPhase);
    } else {
        turn.z += kSpinRate * float(dt);
    }
    set(nullptr, &at, &turn, nullptr);
    hurtOffset.tick(time, dt);
    Enemy::tick(time, dt);
}

void ChickenBalloon::onHit(const D3DXVECTOR3& damageLocation, bool bLethal) {
    Enemy::onHit(damageLocation, bLethal);
    // Lethal hits bounce too, since they may cost no more than a balloon.
    startHurtBounce(hurtOffset);
    // A falling chicken bounces but makes no sound.
    if (_enemyStage < MAXSTAGE) pluckIfDue(lastPluckTime, damageLocation);
}

void ChickenBalloon::die(GameObject* fromObject) {
    // Health may be far below zero here. At -50 the chicken just loses a balloon; at -1000 or
    // lower it dies whatever its stage.
    if (_enemyStage < MAXSTAGE && health > -kOverkill) {
        // Stages 0 to 3 pop. Stage 4 loses the last balloon and deflates instead, which starts the
        // fall.
        if (_enemyStage < MAXSTAGE - 1) {
            const float pitch = popPitch(_enemyStage);
            playSoundAt(findSound("balloonPop"), position, pitch, pitch);
        } else {
            playSoundAt(findSound("balloonDeflate"), position, 0.0f, 0.35f);
        }
        // Returning before Enemy::die is what keeps the enemy alive; the stage call gives it new
        // health.
        setStage(_enemyStage + 1);
        return;
    }
    Enemy::die(fromObject);
    chickenDeathEffects(position, 5);
}

// The chicken hangs about 30 units below the position, as its hit area shows, so the egg starts 10
// units under it, like a plain chicken's.
void ChickenBalloon::attack(const D3DXVECTOR3& at, int32_t) { layEgg(at, 40); }

// ---------------------------------------------------------------------------
// Calls

void ChickenBalloon::ConstructRpc::serialize(Packet& packet) {
    EnemyConstructCall<ChickenBalloon>::serialize(packet);
    packet.doInt(startingStage);
    // MAXSTAGE itself is refused here but accepted by SetStageRpc: a chicken can fall only after
    // starting with balloons.
    if (!packet.bWriting && (startingStage < 0 || startingStage >= MAXSTAGE)) packet.fail();
}

void ChickenBalloon::ConstructRpc::addPropertiesTo(BasicLink* list) {
    addPropertyInt(list, "startingStage", startingStage);
}

void ChickenBalloon::ConstructRpc::execute() { target->local_construct(startingStage); }

void ChickenBalloon::SetStageRpc::serialize(Packet& packet) {
    EnemyTargetRpc<ChickenBalloon>::serialize(packet);
    packet.doInt(_enemyStage);
    if (!packet.bWriting && (_enemyStage < 0 || _enemyStage > MAXSTAGE)) packet.fail();
}

void ChickenBalloon::SetStageRpc::addPropertiesTo(BasicLink* list) { addPropertyInt(list, "_enemyStage", _enemyStage); }

void ChickenBalloon::SetStageRpc::execute() { target->local_setStage(_enemyStage); }
