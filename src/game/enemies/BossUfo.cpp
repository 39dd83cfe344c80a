/*
 * Implements a saucer with gun tentacles and four variants that differ in guns, tuning and aiming.
 * A variant's local_construct runs the saucer's, sets the health, adds the tentacles and schedules
 * the first move. Each state entered then goes through enterCycleState, which acts and schedules
 * the next: move, aim, then fire and re-aim until the volleys are spent, then move again. The
 * variant's volleyCount ties these together, since the aim and fire overrides choose their guns by
 * it. Moves draw from netRandom, while aiming and firing start on the server.
 */
#include "game/enemies/BossUfo.h"

#include <cmath>

#include "engine/core/CRandom.h"
#include "engine/core/Packet.h"
#include "engine/core/Qel.h"
#include "engine/core/QelBaseRpc.h"
#include "engine/media/Sound.h"
#include "engine/media/Texture.h"
#include "engine/net/NetRole.h"
#include "game/enemies/BossChicken.h"
#include "game/enemies/BossSupport.h"
#include "game/enemies/EnemyHelpers.h"
#include "game/enemies/Tentacle.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/Mover.h"
#include "game/objects/ParticleBurst.h"
#include "game/objects/SparkFlare.h"
#include "game/players/PlayerInfo.h"
#include "game/players/PlayerObject.h"
#include "game/session/GameController.h"
#include "game/session/MyRootObject.h"

QEL_IMPLEMENT_DYNAMIC(BossUfo)
QEL_IMPLEMENT_DYNAMIC(BossUfo1)
QEL_IMPLEMENT_DYNAMIC(BossUfo2)
QEL_IMPLEMENT_DYNAMIC(BossUfo3)
QEL_IMPLEMENT_DYNAMIC(BossUfo4)
QEL_IMPLEMENT_DYNAMIC_NAMED(BossUfo::ConstructRpc, BossUfo_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BossUfo::HitRpc, BossUfo_HitRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BossUfo::DieRpc, BossUfo_DieRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BossUfo1::ConstructRpc, BossUfo1_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BossUfo2::ConstructRpc, BossUfo2_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BossUfo3::ConstructRpc, BossUfo3_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BossUfo4::ConstructRpc, BossUfo4_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BossUfo1::StateChangedRpc, BossUfo1_StateChangedRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BossUfo2::StateChangedRpc, BossUfo2_StateChangedRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BossUfo3::StateChangedRpc, BossUfo3_StateChangedRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BossUfo4::StateChangedRpc, BossUfo4_StateChangedRpc)

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kBodyRate = 4.0f; // animation cycles per second
constexpr uint32_t kVulnerable = 0x1C;
constexpr uint8_t kDebugBodyAlpha = 0x40;
constexpr int32_t kRandomCoins = 15;

// The rest rotations of the tentacles.
constexpr float kDownLeft = 5 * kPi / 4;
// Angles run counter-clockwise from the right with y pointing up, so 7 pi / 4 is 315 degrees, down
// and to the right.
constexpr float kDownRight = 7 * kPi / 4;
constexpr float kUpLeft = 3 * kPi / 4;
constexpr float kUpRight = kPi / 4;
constexpr float kUp = kPi / 2;
constexpr bool kLong = true;
constexpr bool kShort = false;

// The attack cycle's states.
enum CycleState : int32_t { MOVE = 1, FIRST_AIM = 2, FIRE = 3, REAIM = 4 };
// Passed to aimTentacles: the first aim after a move is slow, the later ones three times as fast.
constexpr float kFirstAimRate = 1.0f;
constexpr float kReaimRate = 3.0f;

float halfHeight() { return float(fieldHeight() / 2); }

} // namespace

// ---------------------------------------------------------------------------
// The saucer

BossUfo::BossUfo() {
    engineSound = std::make_unique<SoundChannel>(findSound("ufoEngine"));
    bodyTexture = findTexture("bossUfo");
    vulnerableDamageMask = kVulnerable;
    setLoot(LOOT_POWERUP, 1.0f, 1);
    setLoot(LOOT_COINRANDOM, 1.0f, kRandomCoins);
    bCountsForStatistics = true;
    bDieWhenEmpty = false;
    // theQel is tested first because it may be null. With the debug bit set the body is drawn at
    // alpha 64 of 255, about a quarter opaque.
    if (theQel && (theQel->debugLevel & DEBUG_ENEMIES)) body.color = withAlpha(body.color, kDebugBodyAlpha);
}

BossUfo::~BossUfo() {
    ClientSoundBlock client;
    if (!client.bSkip && engineSound) engineSound->stop();
}

int32_t BossUfo::bodyFrame(float phase, int32_t skinCount) {
    // For a phase in 0 to 1 the result stays within the skins; 9 skins and a phase of 0.5 give
    // frame 4.
    return skinCount > 0 ? int32_t(float(skinCount - 1) * phase) : 0;
}

void BossUfo::local_construct() {
    EnemyGroup::local_construct();
    // Centred one screen height above the centre, free of the wave's group; banking
    // as it moves sideways.
    motionSequencer->setHeadingEnum(MotionSequencer::HEADING_TILT_SMALL);
    // One full height up is twice as high as the top edge, and reposition recognises the first
    // cycle by this.
    motionSequencer->setRelOutput(D3DXVECTOR3(0, float(fieldHeight()), 0), 0, 0);
    createHitArea(D3DXVECTOR3(0, 0, 0), 40);
    createHitArea(D3DXVECTOR3(-55, 0, 0), 25);
    createHitArea(D3DXVECTOR3(55, 0, 0), 25);
    NestedServerCallGuard client;
    if (!client.bSkip) engineSound->play();
}

void BossUfo::tick(double time, double dt) {
    EnemyGroup::tick(time, dt);
    NestedServerCallGuard client;
    if (client.bSkip) return;
    // fmod keeps the phase below 1: a tick of 0.02 s adds 0.08, so 0.95 goes on to 0.03. A full
    // cycle takes a quarter of a second.
    bodyPhase = std::fmod(bodyPhase + kBodyRate * float(dt), 1.0f);
    const int32_t frame = bodyFrame(bodyPhase, int32_t(bodyTexture->skins.size()));
    // Any skin: under the 256 x 256 texture simulation the frames are mosaics.
    body.set(bodyTexture->skins[size_t(frame)], &position, &rotation, &scale);
    engineSound->setPanFromX(position);
}

void BossUfo::render() {
    Enemy::render();
    body.render();
}

void BossUfo::onHit(const D3DXVECTOR3& damageLocation, bool bLethal) {
    EnemyGroup::onHit(damageLocation, bLethal);
    ricochetIfDue(lastRicochetTime, damageLocation, bLethal);
}

void BossUfo::die(GameObject* fromObject) {
    EnemyGroup::die(fromObject);
    clearEnemyShots();
    {
        NestedServerCallGuard client;
        if (!client.bSkip) {
            addOverEffect(new SmokeBurst(20, position, 50, 500, 0, 2 * kPi, 0.25, 0.5, 5, 10, 0xFF60C0C0));
            addOverEffect(new SparkFlare(20, position, 300, 500, 0, 2 * kPi, 0xFF80FF00, 0.4, 5.0f));
            addOverEffect(new SmokeBurst(10, position, 50, 200, 0, 2 * kPi, 0.3, 0.6, 3, 6, 0xFF80FF00));
        }
    }
    // Stands outside the block above because bossExplosion has a client guard of its own.
    bossExplosion(position);
}

void BossUfo::reposition(double speed) {
    // The factors are in half field sizes: the end lies 0.5 to 0.75 of the way from the centre to
    // the top edge, and up to 0.75 of the way to either side.
    NetRandom& random = THEROLE->netRandom;
    const float a = random.getF(1.5f) - 0.75f;
    const float b = random.getF(0.25f) + 0.5f;
    const float c = random.getF(1.5f) - 0.75f;
    // Drawn even when the fixed height replaces it below, so the number of draws does not depend
    // on the position and later draws stay aligned between hosts.
    float d = random.getF(0.75f);
    const D3DXVECTOR3 from = motionSequencer->absOutputPos;
    // Still above the screen (the first cycle): the waypoint's height is fixed.
    if (from.y > halfHeight()) d = 0.6f;
    const float w = float(fieldWidth());
    const float h = float(fieldHeight());
    const D3DXVECTOR3 end(a * w * 0.5f, b * h * 0.5f, 0);
    const D3DXVECTOR3 waypoint(c * w * 0.5f, d * h * 0.5f, 0);

    auto* path = new BezierMover;
    THEROLE->registerObject(path);
    path->setSpeed(float(speed), true);
    path->rpc_netPostReplicate();
    path->rpc_netPostInitialState();
    path->addPoint(from, D3DXVECTOR3(0, 100, 0));
    path->addPoint(waypoint, end - from);
    path->addPoint(end, D3DXVECTOR3(0, 100, 0));
    motionSequencer->rpc_addChild(path);

    // One draw for each side, made before the loop, so the number of tentacles does not change how
    // much of netRandom is used. On a field 800 wide two draws of 0.25 give x = -300 and x = 100.
    const float xLeft = w * (random.getF(1.0f) - 1) * 0.5f;
    const float xRight = w * random.getF(1.0f) * 0.5f;
    for (BasicLink* l = firstChild; l; l = l->next) {
        auto* arm = dynamic_cast<Tentacle*>(static_cast<QelBase*>(l));
        if (!arm || !arm->motionSequencer) continue;
        const float x = arm->motionSequencer->relOutputPos.x < 0 ? xLeft : xRight;
        arm->converge(D3DXVECTOR3(x, -halfHeight(), 0), float(speed));
    }
}

// ---------------------------------------------------------------------------
// What the variants share

template <class T>
T* BossUfo::addTentacle(const D3DXVECTOR3& relPosition, float restRotation, bool bLongBody, ObjectRef& field) {
    // The tentacle is registered and constructed before it becomes a member, and the reference is
    // assigned last. Variants keep that ObjectRef, which they can replicate, instead of the
    // pointer.
    auto* arm = new T;
    THEROLE->registerObject(arm);
    arm->construct(relPosition, restRotation, bLongBody);
    arm->rpc_netPostReplicate();
    arm->rpc_netPostInitialState();
    addMember(arm);
    field.assign(arm);
    return arm;
}

// Does the work of the state just entered and sets the next one with the delay before it. With 3
// volleys, FIRE runs at counts 0, 1 and 2, and the REAIM that finds 3 goes back to MOVE. The count
// and the state changes stay outside the server guards, so clients running this follow the same
// cycle.
void BossUfo::enterCycleState(const Tuning& tuning, int32_t& volleyCount) {
    switch (stateBase.state) {
    case MOVE: {
        reposition(tuning.moveSpeed);
        {
            NestedServerCallGuard client;
            if (!client.bSkip) engineSound->setFrequency(1.4f, 1.0);
        }
        // The delay matches the path: a speed of 0.25 goes with 4.0 s and 0.4 with 2.5 s, so
        // aiming starts as the move ends.
        setState(FIRST_AIM, tuning.state1Time);
        break;
    }
    case FIRST_AIM: {
        // Reset before aimTentacles, which reads the count to choose its guns.
        volleyCount = 0;
        {
            NestedBroadcastGuard server;
            if (!server.bSkip) aimTentacles(kFirstAimRate);
        }
        {
            NestedServerCallGuard client;
            if (!client.bSkip) engineSound->setFrequency(1.0f, 0.25);
        }
        setState(FIRE, kState2Time);
        break;
    }
    case FIRE: {
        {
            NestedBroadcastGuard server;
            if (!server.bSkip) fireTentacles();
        }
        // Counted after firing, so fireTentacles sees the same number as the aim before it.
        ++volleyCount;
        setState(REAIM, tuning.state3Time);
        break;
    }
    case REAIM: {
        if (volleyCount < tuning.volleys) {
            {
                NestedBroadcastGuard server;
                if (!server.bSkip) aimTentacles(kReaimRate);
            }
            setState(FIRE, tuning.state4Time);
        } else {
            setState(MOVE, 0);
        }
        break;
    }
    default: break;
    }
}

void BossUfo::aimTentacles(float) {}

void BossUfo::fireTentacles() {}

// The order here is the wire order for reading and writing alike: base fields, state, count, then
// the references as listed. A variant's list must therefore be identical on both ends.
void BossUfo::serializeVariant(Packet& packet, int32_t& volleyCount, std::initializer_list<ObjectRef*> refs) {
    Enemy::netReplicate(packet);
    stateBase.serialize(packet);
    packet.doInt(volleyCount);
    for (ObjectRef* ref : refs) ref->serialize(packet);
}

// Returns false and leaves out untouched when there is no root object, player or ship, so callers
// have to test the result. The player is picked at random; the variants call this once per aim,
// which gives their guns one common ship.
bool BossUfo::findShipTarget(D3DXVECTOR3& out) {
    const MyRootObject* root = currentRootObject();
    const PlayerInfo* player = root ? root->findRandomPlayerInfo_local() : nullptr;
    const PlayerObject* ship = player ? player->getShip() : nullptr;
    if (!ship) return false;
    out = ship->position;
    return true;
}

// On a field 800 wide this is x = -320, a tenth of the width in from the left, on the bottom edge.
D3DXVECTOR3 BossUfo::bottomLeft() { return D3DXVECTOR3(-0.8f * float(fieldWidth()) * 0.5f, -halfHeight(), 0); }

D3DXVECTOR3 BossUfo::bottomRight() { return D3DXVECTOR3(0.8f * float(fieldWidth()) * 0.5f, -halfHeight(), 0); }

// Gives null for an empty reference or another type, which makes convergeTo and fireFrom do
// nothing.
Tentacle* BossUfo::tentacle(const ObjectRef& ref) { return dynamic_cast<Tentacle*>(ref.target); }

void BossUfo::convergeTo(const ObjectRef& ref, const D3DXVECTOR3& target, float speed) {
    if (Tentacle* arm = tentacle(ref)) arm->converge(target, speed);
}

void BossUfo::fireFrom(const ObjectRef& ref) {
    // Fires from where the tentacle is and points now, even if it has not finished turning to its
    // target.
    if (Tentacle* arm = tentacle(ref)) arm->sendFire(arm->position, arm->rotation.z);
}

// ---------------------------------------------------------------------------
// BossUfo1: a beam and two lasers

const BossUfo::Tuning BossUfo1::kTuning = {25000, 20000, 0.25, 3, 4.0, 1.0, 0.5};

BossUfo1::BossUfo1() { basePoints = kTuning.basePoints; }
BossUfo1::~BossUfo1() = default;

void BossUfo1::construct() {
    ConstructRpc call;
    sendCall(call, this);
}

void BossUfo1::local_construct() {
    // The saucer's part comes first, since it places the sequencer. The first state is set last,
    // when the guns are there to be used.
    BossUfo::local_construct();
    setHealth(kTuning.health);
    addTentacle<TentacleLaserGun>(D3DXVECTOR3(-20, -20, 0), kDownLeft, kShort, laserGunLeft);
    addTentacle<TentacleLaserGun>(D3DXVECTOR3(20, -20, 0), kDownRight, kShort, laserGunRight);
    addTentacle<TentacleBeamGun>(D3DXVECTOR3(0, 0, 0), kUp, kLong, beamGun);
    setState(MOVE, kFirstMoveDelay);
}

void BossUfo1::netReplicate(Packet& packet) {
    serializeVariant(packet, volleyCount, {&beamGun, &laserGunLeft, &laserGunRight});
}

void BossUfo1::onStateEntered() { enterCycleState(kTuning, volleyCount); }

void BossUfo1::aimTentacles(float speed) {
    // The beam is aimed before the ship is looked up, so it turns even when there is none. It goes
    // to the left corner before volley 0, then sweeps to the right one at 3.0 * 0.25 = 0.75, a
    // quarter of the lasers' rate.
    if (volleyCount == 0) convergeTo(beamGun, bottomLeft(), speed);
    if (volleyCount == 1) convergeTo(beamGun, bottomRight(), speed * 0.25f);
    D3DXVECTOR3 ship;
    if (!findShipTarget(ship)) return;
    convergeTo(laserGunLeft, ship, speed);
    convergeTo(laserGunRight, ship, speed);
}

void BossUfo1::fireTentacles() {
    // The sweep begins just before volley 1, so the beam is held back then and fires again at
    // volley 2, for which it gets no new target.
    if (volleyCount == 0 || volleyCount == 2) fireFrom(beamGun);
    fireFrom(laserGunLeft);
    fireFrom(laserGunRight);
}

// ---------------------------------------------------------------------------
// BossUfo2: four egg guns

const BossUfo::Tuning BossUfo2::kTuning = {100000, 80000, 0.3, 4, 3.3333333333333335, 0.1, 0.4};

BossUfo2::BossUfo2() { basePoints = kTuning.basePoints; }
BossUfo2::~BossUfo2() = default;

void BossUfo2::construct() {
    ConstructRpc call;
    sendCall(call, this);
}

void BossUfo2::local_construct() {
    BossUfo::local_construct();
    setHealth(kTuning.health);
    addTentacle<TentacleEggGun>(D3DXVECTOR3(-20, -20, 0), kDownLeft, kShort, eggGunInnerLeft);
    addTentacle<TentacleEggGun>(D3DXVECTOR3(20, -20, 0), kDownRight, kShort, eggGunInnerRight);
    addTentacle<TentacleEggGun>(D3DXVECTOR3(-40, 0, 0), kUpLeft, kShort, eggGunOuterLeft);
    addTentacle<TentacleEggGun>(D3DXVECTOR3(40, 0, 0), kUpRight, kShort, eggGunOuterRight);
    setState(MOVE, kFirstMoveDelay);
}

void BossUfo2::netReplicate(Packet& packet) {
    serializeVariant(packet, volleyCount, {&eggGunOuterLeft, &eggGunInnerLeft, &eggGunInnerRight, &eggGunOuterRight});
}

void BossUfo2::onStateEntered() { enterCycleState(kTuning, volleyCount); }

void BossUfo2::aimTentacles(float speed) {
    D3DXVECTOR3 ship;
    // Without a ship the guns get no new target, but fireTentacles still fires them.
    if (!findShipTarget(ship)) return;
    // The guns fan out wider with every volley.
    const float c = float(volleyCount);
    // At volley 0 all four aim at the ship; at volley 2 the inner guns aim 100 beside it and the
    // outer ones 200.
    convergeTo(eggGunOuterLeft, ship - D3DXVECTOR3(100 * c, 0, 0), speed);
    convergeTo(eggGunInnerLeft, ship - D3DXVECTOR3(50 * c, 0, 0), speed);
    convergeTo(eggGunInnerRight, ship + D3DXVECTOR3(50 * c, 0, 0), speed);
    convergeTo(eggGunOuterRight, ship + D3DXVECTOR3(100 * c, 0, 0), speed);
}

void BossUfo2::fireTentacles() {
    fireFrom(eggGunOuterLeft);
    fireFrom(eggGunInnerLeft);
    fireFrom(eggGunInnerRight);
    fireFrom(eggGunOuterRight);
}

// ---------------------------------------------------------------------------
// BossUfo3: a beam and four bolt guns

const BossUfo::Tuning BossUfo3::kTuning = {250000, 140000, 0.35, 3, 2.857142857142857, 0.1, 0.4};

BossUfo3::BossUfo3() { basePoints = kTuning.basePoints; }
BossUfo3::~BossUfo3() = default;

void BossUfo3::construct() {
    ConstructRpc call;
    sendCall(call, this);
}

void BossUfo3::local_construct() {
    BossUfo::local_construct();
    setHealth(kTuning.health);
    addTentacle<TentacleBoltGun>(D3DXVECTOR3(-20, -20, 0), kDownLeft, kShort, boltGunInnerLeft);
    addTentacle<TentacleBoltGun>(D3DXVECTOR3(20, -20, 0), kDownRight, kShort, boltGunInnerRight);
    addTentacle<TentacleBoltGun>(D3DXVECTOR3(-40, 0, 0), kUpLeft, kShort, boltGunOuterLeft);
    addTentacle<TentacleBoltGun>(D3DXVECTOR3(40, 0, 0), kUpRight, kShort, boltGunOuterRight);
    addTentacle<TentacleBeamGun>(D3DXVECTOR3(0, 10, 0), kUp, kLong, beamGun);
    setState(MOVE, kFirstMoveDelay);
}

void BossUfo3::netReplicate(Packet& packet) {
    serializeVariant(packet, volleyCount,
                     {&beamGun, &boltGunOuterLeft, &boltGunInnerLeft, &boltGunInnerRight, &boltGunOuterRight});
}

void BossUfo3::onStateEntered() { enterCycleState(kTuning, volleyCount); }

void BossUfo3::aimTentacles(float speed) {
    D3DXVECTOR3 ship;
    if (!findShipTarget(ship)) return;
    // Aimed only before volley 0 but fired at volley 1, the beam goes for where the ship was one
    // aim earlier, while the bolt guns have been aimed afresh.
    if (volleyCount == 0) convergeTo(beamGun, ship, speed);
    for (const ObjectRef* gun : {&boltGunOuterLeft, &boltGunInnerLeft, &boltGunInnerRight, &boltGunOuterRight})
        convergeTo(*gun, ship, speed);
}

void BossUfo3::fireTentacles() {
    if (volleyCount == 1) fireFrom(beamGun);
    for (const ObjectRef* gun : {&boltGunOuterLeft, &boltGunInnerLeft, &boltGunInnerRight, &boltGunOuterRight})
        fireFrom(*gun);
}

// ---------------------------------------------------------------------------
// BossUfo4: two beams, two lasers and two egg guns

const BossUfo::Tuning BossUfo4::kTuning = {500000, 180000, 0.4, 8, 2.5, 0.1, 0.1};

BossUfo4::BossUfo4() { basePoints = kTuning.basePoints; }
BossUfo4::~BossUfo4() = default;

void BossUfo4::construct() {
    ConstructRpc call;
    sendCall(call, this);
}

void BossUfo4::local_construct() {
    BossUfo::local_construct();
    setHealth(kTuning.health);
    addTentacle<TentacleEggGun>(D3DXVECTOR3(-20, -20, 0), kDownLeft, kShort, eggGunLeft);
    addTentacle<TentacleEggGun>(D3DXVECTOR3(20, -20, 0), kDownRight, kShort, eggGunRight);
    addTentacle<TentacleLaserGun>(D3DXVECTOR3(-40, 0, 0), kUpLeft, kLong, laserGunLeft);
    addTentacle<TentacleLaserGun>(D3DXVECTOR3(40, 0, 0), kUpRight, kLong, laserGunRight);
    addTentacle<TentacleBeamGun>(D3DXVECTOR3(-10, 10, 0), kUp, kLong, beamGunLeft);
    addTentacle<TentacleBeamGun>(D3DXVECTOR3(10, 10, 0), kUp, kLong, beamGunRight);
    setState(MOVE, kFirstMoveDelay);
}

void BossUfo4::netReplicate(Packet& packet) {
    serializeVariant(packet, volleyCount,
                     {&beamGunLeft, &laserGunLeft, &eggGunLeft, &eggGunRight, &laserGunRight, &beamGunRight});
}

void BossUfo4::onStateEntered() { enterCycleState(kTuning, volleyCount); }

void BossUfo4::aimTentacles(float speed) {
    D3DXVECTOR3 ship;
    // Kept in a flag instead of returning at once, because the beams go to the bottom corners with
    // or without a ship.
    const bool bShip = findShipTarget(ship);
    if (volleyCount == 0) {
        convergeTo(beamGunLeft, bottomLeft(), speed);
        convergeTo(beamGunRight, bottomRight(), speed);
        if (bShip) {
            convergeTo(laserGunLeft, ship, speed);
            convergeTo(laserGunRight, ship, speed);
        }
    }
    if (!bShip) return;
    convergeTo(eggGunLeft, ship, speed);
    convergeTo(eggGunRight, ship, speed);
}

void BossUfo4::fireTentacles() {
    // Beams and lasers are used once a cycle; the volleys after the first belong to the egg guns
    // alone.
    if (volleyCount == 0) {
        fireFrom(beamGunLeft);
        fireFrom(beamGunRight);
        fireFrom(laserGunLeft);
        fireFrom(laserGunRight);
    }
    // Even volleys fire the left gun and odd ones the right, so eight volleys give four shots to
    // each.
    fireFrom(volleyCount % 2 == 0 ? eggGunLeft : eggGunRight);
}

// ---------------------------------------------------------------------------
// Calls

void BossUfo::ConstructRpc::execute() { target->local_construct(); }
