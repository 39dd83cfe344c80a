/*
 * Runs a boss that has to be beaten once per stage, with bossStage deciding what a death means.
 * The construct call places the shell above the field, starts its sink, sets stage 0 and adds the
 * guns as members. While stages remain, die only sends the next stage, whose body refills the
 * health and adds a swarm and pickups. At the last stage die puts the yolk on the enemy layer and
 * then lets the group's own death run.
 */
#include "game/enemies/BossYolkShell.h"

#include <cmath>

#include "engine/core/CRandom.h"
#include "engine/core/Packet.h"
#include "engine/core/QelBaseRpc.h"
#include "engine/media/Skin.h"
#include "engine/net/NetRole.h"
#include "game/enemies/BossChicken.h"
#include "game/enemies/BossSupport.h"
#include "game/enemies/BossYolk.h"
#include "game/enemies/EnemyHelpers.h"
#include "game/enemies/YolkRaygun.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/Mover.h"
#include "game/objects/ParticleBurst.h"
#include "game/objects/SparkFlare.h"
#include "game/session/FormationBuilder.h"
#include "game/session/GameController.h"

QEL_IMPLEMENT_DYNAMIC(BossYolkShell)
QEL_IMPLEMENT_DYNAMIC_NAMED(BossYolkShell::ConstructRpc, BossYolkShell_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BossYolkShell::SetStageRpc, BossYolkShell_SetStageRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BossYolkShell::HitRpc, BossYolkShell_HitRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BossYolkShell::DieRpc, BossYolkShell_DieRpc)

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int32_t kPoints = 1000000;
constexpr int32_t kRandomCoins = 30;
// The sink: ten seconds down to the top edge.
constexpr float kSinkRate = 0.1f;
constexpr float kAreaRadius = 750.0f;
// The stretches of the four ray-guns, as fractions of the field width.
constexpr float kRaygunStretches[4][2] = {{-0.45f, -0.25f}, {-0.225f, -0.025f}, {0.025f, 0.225f}, {0.225f, 0.45f}};
constexpr int32_t kFinalPowerUps = 4;

} // namespace

BossYolkShell::BossYolkShell() {
    basePoints = kPoints;
    setSkin(findSkin("yolkSurface:0"));
    setLoot(LOOT_COINRANDOM, 1.0f, kRandomCoins);
    bCountsForStatistics = true;
    // Shooting down all four guns must not end the shell; its own health and stage decide that.
    bDieWhenEmpty = false;
}

BossYolkShell::~BossYolkShell() = default;

void BossYolkShell::construct() {
    ConstructRpc call;
    sendCall(call, this);
}

void BossYolkShell::local_construct() {
    EnemyGroup::local_construct();
    const float halfHeight = float(fieldHeight() / 2);
    // A skin 200 high over a field 600 high gives a start at y = 600 and a sink to y = 300.
    // Without a skin the height counts as 0 and the shell starts at its end point.
    const float skinHeight = pSkin ? pSkin->height : 0.0f;
    // One and a half skin heights above the top edge, free of the wave's group.
    motionSequencer->setRelOutput(D3DXVECTOR3(0, halfHeight + 1.5f * skinHeight, 0), 0, 0);
    auto* sink = new MoveToMover;
    THEROLE->registerObject(sink);
    sink->setup(kSinkRate, true, D3DXVECTOR3(0, halfHeight, 0));
    sink->rpc_netPostReplicate();
    sink->rpc_netPostInitialState();
    motionSequencer->rpc_addChild(sink);

    // The first health comes through the same call as every refill; the early return for stage 0
    // keeps the swarm and pickups out of the start.
    setStage(0);
    createHitArea(D3DXVECTOR3(0, 0, 0), kAreaRadius);

    const float width = float(fieldWidth());
    for (const auto& stretch : kRaygunStretches) {
        auto* gun = new YolkRaygun;
        THEROLE->registerObject(gun);
        // The fractions become field coordinates here: in a field 800 wide the first gun gets the
        // stretch from -360 to -200.
        gun->construct(stretch[0] * width, stretch[1] * width);
        gun->rpc_netPostReplicate();
        gun->rpc_netPostInitialState();
        addMember(gun);
    }
}

void BossYolkShell::setStage(int32_t stage) {
    SetStageRpc call;
    call._bossStage = stage;
    sendCall(call, this);
}

void BossYolkShell::local_setStage(int32_t stage) {
    bossStage = stage;
    // This precedes the return because stage 0 needs its health too. Over the five stages the
    // shell takes 5 * 80000 = 400000.
    setHealth(kStageHealth);
    if (stage <= 0) return;

    GameController* gc = GC;
    if (gc) {
        // Both numbers grow with the stage: 2 and 1 after the first break, 8 and 4 after the
        // fourth.
        EnemyGroupLimited* swarm = FormationBuilder(*gc).createSurroundingWave(2 * stage, stage);
        if (gc->enemyLayer) gc->enemyLayer->rpc_addChild(swarm);
    }
    // The hosts share one random sequence here, so these steps must run in the same order and
    // number on each of them; a step made on one host alone would put the later draws out of step.
    dropGiftAbove();
    dropGiftAbove();
    dropPowerUpAbove();
    dropPowerUpAbove();
    playSoundAt(findSound("eggShellCrack"), position, -0.5f, -0.5f);
}

void BossYolkShell::netReplicate(Packet& packet) {
    Enemy::netReplicate(packet);
    packet.doInt(bossStage);
    // Checked on reading only, since die compares and counts up from this value: 4 passes, while
    // -1 or 5 fails the packet.
    if (!packet.bWriting && (bossStage < 0 || bossStage > kLastStage)) packet.fail();
}

void BossYolkShell::onHit(const D3DXVECTOR3& damageLocation, bool bLethal) {
    EnemyGroup::onHit(damageLocation, bLethal);
    NestedServerCallGuard client;
    if (client.bSkip || bLethal || !hitSoundDue(lastCrackTime)) return;
    // This draw happens on clients alone, so it must not come from the NetRandom sequence that the
    // stage and die bodies share. It picks yolkCrack1 to yolkCrack4.
    const int r = qelRand() % 4;
    playSoundAt(findSound(format("yolkCrack%d", r + 1)), damageLocation, -0.25f, 0.25f);
}

void BossYolkShell::die(GameObject* fromObject) {
    // Deaths at stages 0 to 3 lead to stages 1 to 4, and the one at stage 4 falls through to the
    // real end. Returning before EnemyGroup::die is what keeps the shell and its remaining guns in
    // play.
    if (bossStage < kLastStage) {
        // A break: a fresh stage, no points, no loot.
        setStage(bossStage + 1);
        return;
    }
    for (int32_t i = 0; i < kFinalPowerUps; ++i) dropPowerUpAbove();
    auto* yolk = new BossYolk;
    THEROLE->registerObject(yolk);
    yolk->construct();
    yolk->rpc_netPostReplicate();
    yolk->rpc_netPostInitialState();
    // The yolk joins the layer before the shell's own death runs, so there is no moment between
    // them with neither boss present.
    if (GameController* gc = GC; gc && gc->enemyLayer) gc->enemyLayer->rpc_addChild(yolk);

    EnemyGroup::die(fromObject);

    NestedServerCallGuard client;
    if (client.bSkip) return;
    const float width = float(fieldWidth());
    for (int i = 0; i < 3; ++i) {
        // In a field 800 wide the bursts stand at -240, 0 and 240 from the shell's position, the
        // middle one 20 lower.
        const D3DXVECTOR3 at = position + D3DXVECTOR3(-0.3f * width + float(i) * 0.3f * width, i == 1 ? -20.0f : 0.0f, 0);
        addOverEffect(new SmokeBurst(20, at, 200, 800, 3 * kPi / 2, kPi, 0.25, 0.5, 5, 10, 0xFFFF8000));
        addOverEffect(new SparkFlare(20, at, 400, 1200, 3 * kPi / 2, kPi, 0xFFFFAD00, 0.4, 10.0f));
    }
    bossExplosion(position);
}

void BossYolkShell::ConstructRpc::execute() { target->local_construct(); }
