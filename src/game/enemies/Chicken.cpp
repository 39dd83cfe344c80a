/*
 * Runs the flapping chicken and its wandering variant, and holds the egg, pluck and death effects
 * that the balloon chicken also calls. Public setters such as setSkinEnum only fill in a call and
 * send it; the call's execute then changes the target through a local_ body or directly. Each tick
 * moves the sequencer first, then derives the body pose, wings and blink from it, and hands over
 * to Enemy::tick last. Skin numbers are checked whenever they are read from a packet, because
 * updateSkinEnum treats a bad one as fatal.
 */
#include "game/enemies/Chicken.h"

#include <algorithm>
#include <cmath>

#include "engine/core/CRandom.h"
#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/core/Qel.h"
#include "engine/core/QelBaseRpc.h"
#include "engine/core/TimeKeeper.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/Texture.h"
#include "engine/net/NetRole.h"
#include "game/enemies/Egg.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/Feather.h"
#include "game/objects/ParticleBurst.h"
#include "game/players/PlayerInfo.h"
#include "game/players/PlayerObject.h"
#include "game/session/GameController.h"
#include "game/session/MyRootObject.h"

QEL_IMPLEMENT_DYNAMIC(Chicken)
QEL_IMPLEMENT_DYNAMIC(ChickenWandering)
QEL_IMPLEMENT_DYNAMIC_NAMED(Chicken::ConstructRpc, Chicken_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(Chicken::SetSkinEnumRpc, Chicken_SetSkinEnumRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(Chicken::SetBankRpc, Chicken_SetBankRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(Chicken::HitRpc, Chicken_HitRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(Chicken::DieRpc, Chicken_DieRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(Chicken::AttackRpc, Chicken_AttackRpc)

namespace {

constexpr float kPi = 3.14159265358979f;
// Quadratic ease-out, the curve of the hurt bounce.
constexpr int32_t kHurtCurve = 2;
constexpr float kHurtSpeed = 4.0f;
constexpr float kHurtBounce = 8.0f;
constexpr double kPluckInterval = 0.5;

// Without a time keeper the clock reads 0. In pluckIfDue a lastPluckTime of 0 then gives 0.5 < 0,
// which is false, so no pluck sounds.
double gameTime() { return theQel && theQel->timeKeeper ? theQel->timeKeeper->getTime() : 0.0; }

// A null texture counts as having no frames, so the bounds check in tick also covers a missing
// texture.
int32_t frameCountOf(const Texture* texture) { return texture ? int32_t(texture->skins.size()) : 0; }

// One of "<prefix>1" .. "<prefix>6" at the place, pitch 1 .. 1.2.
void playOneOfSix(const char* prefix, const D3DXVECTOR3& at) {
    const int k = qelRand() % 6;
    playSoundAt(findSound(format("%s%d", prefix, k + 1)), at, 0.0f, 0.2f);
}

} // namespace

// A hit during a bounce restarts it at the full height instead of adding to what is left.
void startHurtBounce(InterpolatedValue& hurtOffset) {
    hurtOffset.setValue(kHurtBounce);
    hurtOffset.setTarget(0, kHurtSpeed);
}

void pluckIfDue(double& lastPluckTime, const D3DXVECTOR3& position) {
    const double now = gameTime();
    // The caller passes its own field, so each chicken has its own limit. After a pluck at 10.0 a
    // hit at 10.5 is still silent, and one at 10.6 sounds.
    if (!(lastPluckTime + kPluckInterval < now)) return;
    playOneOfSix("chickPluck", position);
    lastPluckTime = now;
}

void chickenDeathEffects(const D3DXVECTOR3& position, int smokeCount) {
    NestedServerCallGuard client;
    GameController* gc = GC;
    if (client.bSkip || !gc || !gc->overEffectLayer) return;
    gc->overEffectLayer->append(
        new SmokeBurst(smokeCount, position, 10, 50, 0, 2 * kPi, 1.0, 2.0, 1.0f, 2.0f, 0xFFFFFFFF));
    if (effectDetail() >= 1) {
        // The two draws go into locals because C++ leaves the evaluation order of function
        // arguments open; this way r1 always feeds the speed and r2 the angle.
        const float r1 = effectRandom();
        const float r2 = effectRandom();
        gc->overEffectLayer->append(new Feather(position, 2 * kPi * r2, 25 * (1 + r1)));
    }
    playOneOfSix("chickDie", position);
}

void layEgg(const D3DXVECTOR3& position, float drop) {
    GameController* gc = GC;
    const float g = gc ? gc->waveProgress : 0.0f;
    auto* egg = new Egg;
    THEROLE->registerObject(egg);
    const D3DXVECTOR3 start = position - D3DXVECTOR3(0, drop, 0);
    // The bound of the random part of the speed rises with the wave progress: getF receives 50 at
    // progress 0 and 250 at progress 1, on top of the fixed 50.
    egg->construct(start, -kPi / 2, 50 + THEROLE->netRandom.getF(50 + 200 * g), true, false);
    egg->rpc_netPostReplicate();
    egg->rpc_netPostInitialState();
    if (gc && gc->enemyShotLayer) gc->enemyShotLayer->rpc_addChild(egg);
    playSoundAt(findSound("eggDrop"), start, -0.25f, 0.25f);
}

// ---------------------------------------------------------------------------
// Chicken

Chicken::Chicken() : hurtOffset(kHurtCurve, kHurtSpeed, true, false) {
    blinkDuration = 0.05f + 0.2f * effectRandom();
    wingPhase = effectRandom();
    // About one chicken in twenty gets sleepy eyes: 1.5 s closed out of a blink cycle of 0.2 to 2
    // s, so they are shut most of the time.
    if (effectRandom() < 0.05f) blinkDuration = 1.5f;
    wingsTexture = findTexture("chickenWings");
    blink.setSkin(findSkin("chickenBlink:0"));
}

Chicken::~Chicken() = default;

void Chicken::construct() {
    ConstructRpc call;
    sendCall(call, this);
}

void Chicken::local_construct() {
    Enemy::local_construct();
    setHealth(planetScaled(100, 100));
    if (THEROLE->netRandom.getI(200) == 0) {
        setLoot(LOOT_COIN2, 1.0f, 3);
        setSkinEnum(RARESKIN);
    } else {
        setSkinEnum(planetSkinEnum());
    }
    // bodyScale is read here once, so another scale must be set before this runs, or the hit area
    // will not match the drawn body.
    createHitArea(D3DXVECTOR3(0, -8, 0), 16 * bodyScale);
    // Replaces the phase the constructor took from effectRandom with one from the role's
    // netRandom.
    wingPhase = THEROLE->netRandom.getF(1.0f);
}

void Chicken::setSkinEnum(int32_t skinEnum) {
    SetSkinEnumRpc call;
    call._skinEnum = skinEnum;
    sendCall(call, this);
}

void Chicken::local_setSkinEnum(int32_t skinEnum) {
    // A rare chicken stays rare whatever a wave asks for later.
    if (_skinEnum != RARESKIN) _skinEnum = skinEnum;
    updateSkinEnum();
}

void Chicken::setBank(bool bBank) {
    SetBankRpc call;
    call._bBank = bBank;
    sendCall(call, this);
}

void Chicken::updateSkinEnum() {
    if (_skinEnum < 0 || _skinEnum >= SKINCOUNT) QEL_ERROR("Unknown skin.");
    setSkin(findSkin(format("chickenBody:%d", _skinEnum)));
}

int32_t Chicken::planetSkinEnum() {
    // A planet outside the table uses the nearest end, so 20 reads entry 13. The last two entries
    // are RARESKIN, and a chicken given one of them keeps that skin for good.
    const int32_t planet = std::clamp(currentPlanet(), 0, int32_t(std::size(kPlanetSkins)) - 1);
    return kPlanetSkins[planet];
}

// The frame climbs to the last one at half phase and comes back. With 9 frames, phase 0.25 gives
// frame 4, 0.5 gives 8 and 0.75 gives 4 again. With no frames the product is zero or negative and
// the result is 0.
int32_t Chicken::wingFrame(float phase, int32_t frameCount) {
    const float t = phase < 0.5f ? phase : 1 - phase;
    return std::max(int32_t(float(frameCount - 1) * 2 * t), 0);
}

// One method both writes and reads, so the order of the fields here is the packet layout for both
// sides.
void Chicken::netReplicate(Packet& packet) {
    Enemy::netReplicate(packet);
    packet.doInt(_skinEnum);
    packet.doBool(_bBank);
    // A snapshot's skin is checked like the call's.
    if (!packet.bWriting && (_skinEnum < 0 || _skinEnum >= SKINCOUNT)) packet.fail();
}

void Chicken::netPostReplicate() {
    Enemy::netPostReplicate();
    attackIntervalMin = 3.0;
    attackIntervalMax = 30.0;
    basePoints = planetScaled(1000, 100);
    const GameController* gc = GC;
    const float g = gc ? gc->waveProgress : 0.0f;
    // The chances rise with the wave progress at the time this runs: powerups from 1 in 45 to 1 in
    // 30, gifts from 1 in 50 to 1 in 30.
    setLoot(LOOT_POWERUP, 1.0f / (45.0f - 15.0f * g), 1);
    setLoot(LOOT_GIFT, 1.0f / (50.0f - 20.0f * g), 1);
    setLoot(LOOT_FOOD1, 1.0f / 70.0f, 1);
    setLoot(LOOT_FOODRANDOM, 0.05f, 1);
    setLoot(LOOT_FOOD0, 0.8f, 1);
    updateSkinEnum();
}

void Chicken::tick(double time, double dt) {
    // The motion must advance first, since the pose below reads the sequencer's output position
    // and heading.
    tickMotion(time, dt);
    wingPhase = float(std::fmod(wingPhase + wingRate * dt, 1.0));
    const int32_t frame = wingFrame(wingPhase, frameCountOf(wingsTexture));

    // At phase 0 the body sits 4 units low and is about 3 percent wider and flatter; at phase 0.5
    // it is 4 units high, narrower and taller. Multiplying one side and dividing the other keeps
    // width times height constant.
    const float c = std::cos(2 * kPi * wingPhase);
    const float bob = -4 * c;
    const float squash = 1 + 0.03125f * c;
    const float h = motionSequencer ? motionSequencer->absOutputHeading : 0.0f;
    const D3DXVECTOR3 at = (motionSequencer ? motionSequencer->absOutputPos : position) +
                           D3DXVECTOR3(0, bob + hurtOffset.value, 0);
    // A banking chicken only leans: -0.5 radians flying right, 0.5 flying left, 0 flying straight
    // up or down. Otherwise it turns fully with its heading, upright when that is a quarter turn.
    const D3DXVECTOR3 turn(0, 0, _bBank ? -0.5f * std::cos(h) : h - kPi / 2);
    const D3DXVECTOR3 size(bodyScale * squash, bodyScale / squash, 1);
    set(nullptr, &at, &turn, &size);

    {
        NestedServerCallGuard client;
        if (!client.bSkip && frame < frameCountOf(wingsTexture))
            wings.set(wingsTexture->skins[size_t(frame)], &at, &turn, &size);
    }

    // The eyes are closed during the last blinkDuration seconds of each countdown. With a duration
    // of 0.15 and a restart at 1.2, they stay open for 1.05 s and then shut for 0.15 s.
    blinkTimer -= dt;
    if (blinkTimer <= 0) blinkTimer = 0.2 + 1.8 * double(effectRandom());
    // Eased only after the pose has used it, so the first tick after a hit shows the full bounce.
    hurtOffset.tick(time, dt);
    Enemy::tick(time, dt);
}

void Chicken::render() {
    wings.render();
    Enemy::render();
    if (effectDetail() < 1 || !(double(blinkDuration) > blinkTimer)) return;
    // The lids take the body's own pose, so they follow its bob, tilt and squash.
    blink.set(nullptr, &position, &rotation, &scale);
    blink.render();
}

void Chicken::onHit(const D3DXVECTOR3& damageLocation, bool bLethal) {
    Enemy::onHit(damageLocation, bLethal);
    // A lethal hit gets no bounce or pluck; die plays its own effects.
    if (bLethal) return;
    startHurtBounce(hurtOffset);
    pluckIfDue(lastPluckTime, damageLocation);
}

void Chicken::die(GameObject* fromObject) {
    Enemy::die(fromObject);
    chickenDeathEffects(position, 4);
}

void Chicken::attack(const D3DXVECTOR3& at, int32_t) { layEgg(at, 10); }

// ---------------------------------------------------------------------------
// ChickenWandering

ChickenWandering::ChickenWandering() = default;

ChickenWandering::~ChickenWandering() = default;

void ChickenWandering::tick(double time, double dt) {
    Chicken::tick(time, dt);
    NestedBroadcastGuard server;
    // A sequencer without a child has finished its last path. The test for a null sequencer is
    // needed here because queueWanderPath uses the pointer unchecked.
    if (!server.bSkip && !bDead && motionSequencer && !motionSequencer->firstChild) queueWanderPath();
}

void ChickenWandering::queueWanderPath() {
    const MyRootObject* root = currentRootObject();
    const PlayerInfo* p = root ? root->findRandomPlayerInfo_local() : nullptr;
    const PlayerObject* ship = p && !p->bOutOfLives ? p->getShip() : nullptr;
    D3DXVECTOR3 target;
    if (ship) {
        // The position is taken once, so the chicken flies to where the ship was when the path was
        // queued and does not track it.
        target = ship->position;
    } else {
        const float r1 = effectRandom();
        const float r2 = effectRandom();
        const QelGraphics* graphics = theQel ? theQel->graphics : nullptr;
        const float fovWidth = graphics ? float(graphics->fovWidth) : 800.0f;
        const float fovHeight = graphics ? float(graphics->fovHeight) : 600.0f;
        // The point stays within the middle 90 percent of the field, whose centre is the origin:
        // for a width of 800, x runs from -360 to 360.
        target = D3DXVECTOR3((1.8f * r2 - 0.9f) * fovWidth / 2, (1.8f * r1 - 0.9f) * fovHeight / 2, 0);
    }
    // The path starts along the current heading, so the chicken curves away from its old course
    // instead of snapping towards the new target.
    const float h = motionSequencer->absOutputHeading;
    queueBezierPath(motionSequencer, 100, false, position, D3DXVECTOR3(std::cos(h), std::sin(h), 0) * 10, target,
                    D3DXVECTOR3(0, 0, 0));
}

// ---------------------------------------------------------------------------
// Calls

void Chicken::ConstructRpc::execute() { target->local_construct(); }

void Chicken::SetSkinEnumRpc::serialize(Packet& packet) {
    EnemyTargetRpc<Chicken>::serialize(packet);
    packet.doInt(_skinEnum);
    if (!packet.bWriting && (_skinEnum < 0 || _skinEnum >= SKINCOUNT)) packet.fail();
}

void Chicken::SetSkinEnumRpc::addPropertiesTo(BasicLink* list) { addPropertyInt(list, "_skinEnum", _skinEnum); }

void Chicken::SetSkinEnumRpc::execute() { target->local_setSkinEnum(_skinEnum); }

void Chicken::SetBankRpc::serialize(Packet& packet) {
    EnemyTargetRpc<Chicken>::serialize(packet);
    packet.doBool(_bBank);
}

void Chicken::SetBankRpc::addPropertiesTo(BasicLink* list) { addPropertyBool(list, "_bBank", _bBank); }

// Sets the field directly, as nothing else depends on it until the next tick computes the tilt.
void Chicken::SetBankRpc::execute() { target->_bBank = _bBank; }
