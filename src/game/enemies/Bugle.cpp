/*
 * Runs an enemy that faces left or right and alternates between a warning and a beam shot. The
 * construct call starts a timed state machine in which entering either state schedules the other.
 * On the zap state the server sends an attack call; its body draws the beam on clients, while the
 * server looks for a player area in the beam and sends a second call that deals the damage. The
 * server alone thus decides who is hit, and the beam picture has no say in it.
 */
#include "game/enemies/Bugle.h"

#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/media/Vector.h"
#include "engine/net/NetRole.h"
#include "game/enemies/EnemyHelpers.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/HitArea.h"
#include "game/objects/LaserBeam.h"
#include "game/objects/MuzzleFlare.h"
#include "game/objects/SparkFlare.h"
#include "game/session/GameController.h"

QEL_IMPLEMENT_DYNAMIC(Bugle)
QEL_IMPLEMENT_DYNAMIC_NAMED(Bugle::ConstructRpc, Bugle_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(Bugle::AttackRpc, Bugle_AttackRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(Bugle::ZapAreaRpc, Bugle_ZapAreaRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(Bugle::HitRpc, Bugle_HitRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(Bugle::DieRpc, Bugle_DieRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(Bugle::StateChangedRpc, Bugle_StateChangedRpc)

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int32_t kPoints = 15000;

} // namespace

Bugle::Bugle() {
    setSkin(findSkin("bugle:0"));
    basePoints = kPoints;
    setLoot(LOOT_POWERUP, 1.0f / 30.0f, 1);
    // The beam is level and as long as the field is wide, so from anywhere inside the field it
    // reaches the side edge.
    beamLength = float(fieldWidth());
    invalidate();
}

Bugle::~Bugle() = default;

void Bugle::construct(double initialFireDelay, double interFireDelay, int32_t facingSign) {
    ConstructRpc call;
    // The delays travel as 16-bit floats. Rounding them before the call is sent gives the sender
    // the same values as the receivers, so their timers agree.
    call.initialFireDelay = double(quantizeFloat16(float(initialFireDelay)));
    call._interFireDelay = double(quantizeFloat16(float(interFireDelay)));
    call._facingSign = facingSign;
    sendCall(call, this);
}

void Bugle::local_construct(double initialFireDelay, double interFireDelay, int32_t facingSign) {
    Enemy::local_construct();
    _interFireDelay = interFireDelay;
    _facingSign = facingSign;
    // Facing 1 points the beam right; any other value points it left. The mirrored picture is not
    // set here but in netPostReplicate, which therefore has to follow construct.
    setHeading(_facingSign == 1 ? 0.0f : kPi);
    setHealth(planetScaled(500, 150));
    createHitArea(D3DXVECTOR3(-15, -12, 0), 25);
    // The first shot comes initialFireDelay plus kWarningTime after this; later shots are
    // kWarningTime plus _interFireDelay apart.
    setState(STATE_WARNING, initialFireDelay);
}

void Bugle::netReplicate(Packet& packet) {
    Enemy::netReplicate(packet);
    // One routine both writes and reads, so the order of these fields is the wire format and must
    // match on all hosts.
    stateBase.serialize(packet);
    packet.doInt(_facingSign);
    packet.doDouble16(_interFireDelay);
}

void Bugle::netPostReplicate() {
    Enemy::netPostReplicate();
    // The scale is derived from the facing, which must be 1 or -1: -1 mirrors the sprite, while 0
    // would flatten it. The matrix depends on the scale, hence the invalidate.
    scale = D3DXVECTOR3(float(_facingSign), 1, 1);
    invalidate();
}

D3DXVECTOR3 Bugle::muzzle() const {
    // Going through xform carries the mirroring along, so the muzzle changes sides with the
    // facing.
    return transformCoord(D3DXVECTOR3(kMuzzleX, kMuzzleY, 0), xform);
}

void Bugle::tick(double time, double dt) {
    tickMotion(time, dt);
    // The new position has to be set before flareAt is worked out, or the flares would trail one
    // tick behind.
    if (motionSequencer) set(nullptr, &motionSequencer->absOutputPos, nullptr, nullptr);
    const D3DXVECTOR3 flareAt = position + D3DXVECTOR3(0, kFlareHeight, 0);
    // The warning flares are appended without being registered, so a missing valid UID tells them
    // from networked children, which are left alone. Children that are not Renderables fail the
    // cast and are skipped.
    for (BasicLink* l = firstChild; l; l = l->next)
        if (auto* flare = dynamic_cast<Renderable*>(static_cast<QelBase*>(l)); flare && !flare->isValidUID())
            flare->setPosition(flareAt.x, flareAt.y, flareAt.z);
    Enemy::tick(time, dt);
}

void Bugle::onStateEntered() {
    switch (stateBase.state) {
    case STATE_WARNING: {
        {
            // The inner block ends the guard's life before setState, so the next state is
            // scheduled outside it and not just on clients.
            NestedServerCallGuard client;
            if (!client.bSkip) {
                append(new MuzzleFlare(position + D3DXVECTOR3(0, kFlareHeight, 0), 0xFFFFFFFF, 1.0f, 2.5, 3));
                playSoundAt(findSound("bugleBeep"), position, 0.0f, 0.0f);
            }
        }
        setState(STATE_ZAP, kWarningTime);
        break;
    }
    case STATE_ZAP: {
        {
            NestedBroadcastGuard server;
            if (!server.bSkip) {
                AttackRpc call;
                call._position = quantizedPlanePoint(position);
                call.attackType = 0;
                sendCall(call, this);
            }
        }
        // This closes the loop: the next warning follows after the delay given at construction. A
        // state other than these two schedules nothing, so the cycle would stop there.
        setState(STATE_WARNING, _interFireDelay);
        break;
    }
    default: break;
    }
}

HitArea* Bugle::findZapTarget() const {
    GameController* gc = GC;
    if (!gc) return nullptr;
    const D3DXVECTOR3 from = muzzle();
    for (BasicLink* l = gc->playerAreas.firstChild; l; l = l->next) {
        HitArea* area = static_cast<HitAreaLink*>(l)->getLiveArea();
        // The first live area in list order wins, not the nearest one, so a shot picks at most one
        // target. The test uses the same muzzle, heading and length as the beam drawn in attack.
        if (area && area->intersectsBeam(from, heading, beamLength, 0)) return area;
    }
    return nullptr;
}

void Bugle::attack(const D3DXVECTOR3&, int32_t) {
    {
        // The guard ends with this block, before the client guard below is made; a host that
        // passes both does both parts.
        NestedBroadcastGuard server;
        if (!server.bSkip)
            if (HitArea* area = findZapTarget()) zapArea(area);
    }
    NestedServerCallGuard client;
    if (client.bSkip) return;
    addUnderEffect(new LaserBeamGreen(muzzle(), beamLength, heading, 0));
    playSoundAt(findSound("bugleZap"), position, 0.0f, 0.0f);
}

void Bugle::zapArea(HitArea* area) {
    ZapAreaRpc call;
    call.areaHit = area;
    sendCall(call, this);
}

void Bugle::local_zapArea(HitArea* area) {
    // The area was chosen when the server sent the call, so by now it may be gone or have lost its
    // holder; the hit is then dropped.
    if (!area || !area->holder) return;
    // The damage is placed at the area's own position, not at the point where the beam meets it.
    area->hit(this, kZapDamage, kZapDamageType, area->position);
}

void Bugle::onHit(const D3DXVECTOR3& damageLocation, bool bLethal) {
    Enemy::onHit(damageLocation, bLethal);
    ricochetIfDue(lastRicochetTime, damageLocation, bLethal);
}

void Bugle::die(GameObject* fromObject) {
    Enemy::die(fromObject);
    NestedServerCallGuard client;
    if (client.bSkip) return;
    // The lowest effect detail halves the sparks from 10 to 5.
    addOverEffect(
        new SparkFlare(effectDetail() != 0 ? 10 : 5, position, 100, 200, 0, 2 * kPi, 0xFF8080FF, 1.0, 5.0f));
    playSoundAt(findSound("explosionSmall"), position, -0.25f, 0.0f);
}

// ---------------------------------------------------------------------------
// Calls

void Bugle::ConstructRpc::serialize(Packet& packet) {
    // The base part comes first because it belongs to the shared call; the three values after it
    // must keep the same order on both ends.
    EnemyConstructCall<Bugle>::serialize(packet);
    packet.doDouble16(initialFireDelay);
    packet.doDouble16(_interFireDelay);
    packet.doInt(_facingSign);
}

void Bugle::ConstructRpc::addPropertiesTo(BasicLink* list) {
    addPropertyDouble(list, "initialFireDelay", initialFireDelay);
    addPropertyDouble(list, "_interFireDelay", _interFireDelay);
    addPropertyInt(list, "_facingSign", _facingSign);
}

void Bugle::ConstructRpc::execute() { target->local_construct(initialFireDelay, _interFireDelay, _facingSign); }

void Bugle::ZapAreaRpc::serialize(Packet& packet) {
    EnemyTargetRpc<Bugle>::serialize(packet);
    packet.doPointer(areaHit);
}

void Bugle::ZapAreaRpc::addPropertiesTo(BasicLink* list) { addPropertyPointer<HitArea>(list, "areaHit", areaHit); }

void Bugle::ZapAreaRpc::execute() { target->local_zapArea(areaHit); }

// Each state entry schedules its successor, so this call is what keeps the warning and zap cycle
// running.
void Bugle::StateChangedRpc::execute() { target->onStateEntered(); }
