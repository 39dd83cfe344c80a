/*
 * Runs the life of an enemy: it makes the nodes the enemy holds, times its attacks, applies
 * damage, and pays out points and loot at death. On the server, tick leads to serverTick, which
 * sends attacks; hit lowers the health and sends the hit and death calls. The bodies of those
 * calls run the virtual hooks onHit, attack and die, so a subclass changes behaviour by overriding
 * the hooks and not the calls. The carried-items node is shared by addCarried, which fills it
 * beforehand, and dropLoot, which empties it at death. local_construct has to run before anything
 * that needs the two nodes.
 */
#include "game/enemies/Enemy.h"

#include <algorithm>

#include "engine/core/CRandom.h"
#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/core/Qel.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/QelBaseRpc.h"
#include "engine/media/FontQuad.h"
#include "engine/net/NetRole.h"
#include "engine/net/NetRootObject.h"
#include "game/app/Global.h"
#include "game/app/ProfileManager.h"
#include "game/enemies/EnemyGroup.h"
#include "game/menus/TextLabel.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/HitArea.h"
#include "game/objects/Mover.h"
#include "game/players/Collectible.h"
#include "game/players/PlayerInfo.h"
#include "game/session/GameController.h"
#include "game/session/MyRootObject.h"

QEL_IMPLEMENT_DYNAMIC(Enemy)
QEL_IMPLEMENT_DYNAMIC_NAMED(Enemy::ConstructRpc, Enemy_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(Enemy::AddCarriedRpc, Enemy_AddCarriedRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(Enemy::SetHealthRpc, Enemy_SetHealthRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(Enemy::HitRpc, Enemy_HitRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(Enemy::DieRpc, Enemy_DieRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(Enemy::AttackRpc, Enemy_AttackRpc)

namespace {

// Turns a draw of 0 to 32767 into a fraction from 0 to just under 1.
constexpr float kRandScale = 1.0f / 32768.0f;

const ProfileData* profileOfGame() {
    return theGlobal && theGlobal->profiles ? &theGlobal->profiles->getCurrentProfile() : nullptr;
}

int32_t playerCount() {
    const MyRootObject* root = currentRootObject();
    return root ? root->countPlayers() : 0;
}

} // namespace

D3DXVECTOR3 quantizedPlanePoint(const D3DXVECTOR3& v) {
    return D3DXVECTOR3(quantizeFloat16(v.x), quantizeFloat16(v.y), 0);
}

// The two addPoint calls fix the direction of flight, from p0 to p1. The returned mover is already
// a child of the sequencer.
BezierMover* queueBezierPath(MotionSequencer* sequencer, float speed, bool bTimeBased, const D3DXVECTOR3& p0,
                             const D3DXVECTOR3& t0, const D3DXVECTOR3& p1, const D3DXVECTOR3& t1) {
    auto* mover = new BezierMover;
    THEROLE->registerObject(mover);
    mover->setSpeed(quantizeFloat16(speed), bTimeBased);
    mover->rpc_netPostReplicate();
    mover->rpc_netPostInitialState();
    mover->addPoint(quantizedPlanePoint(p0), quantizedPlanePoint(t0));
    mover->addPoint(quantizedPlanePoint(p1), quantizedPlanePoint(t1));
    // Adding comes last, so the sequencer receives a mover whose speed and both points are set.
    sequencer->rpc_addChild(mover);
    return mover;
}

Enemy::Enemy() {
    setPosition(0, 512, 0);
    // The skin is looked up first, so an enemy is simply left without it when the resource is not
    // loaded.
    if (theQel && (theQel->debugLevel & DEBUG_ENEMIES) && theQel->resourceManager &&
        theQel->resourceManager->find("debugGroup:0", false))
        setSkin(findSkin("debugGroup:0"));
    invalidate();
}

Enemy::~Enemy() {
    QelBase* carried = carriedItems;
    MotionSequencer* sequencer = motionSequencer;
    // The members are cleared before the nodes are destroyed, so nothing that reaches this enemy
    // meanwhile finds a pointer to a dying node.
    carriedItems = nullptr;
    motionSequencer = nullptr;
    MyRootObject::destroyHeld(this, carried);
    MyRootObject::destroyHeld(this, sequencer);
}

// ---------------------------------------------------------------------------
// Construction and tuning

bool Enemy::isBuilt() const { return GameObject::isBuilt() || motionSequencer || carriedItems; }

void Enemy::local_construct() {
    // Made twice, the first nodes would stay registered, naming this enemy after it dies.
    QEL_ASSERT(!isBuilt());
    // Every host has to register the sequencer first and the carried node second, because each
    // takes the next id; swapping them on one host would make the ids name different objects.
    auto* sequencer = new MotionSequencer;
    THEROLE->registerObject(sequencer);
    motionSequencer = sequencer;
    MyRootObject::hold(this, sequencer);
    sequencer->createFinishedList();
    sequencer->rpc_netPostReplicate();
    sequencer->rpc_netPostInitialState();

    auto* carried = new QelBase;
    THEROLE->registerObject(carried);
    carriedItems = carried;
    MyRootObject::hold(this, carried);

    // Enemies outside the statistics still get both nodes; only the spawn count is skipped.
    if (!bCountsForStatistics) return;
    if (GameController* gc = GC) gc->waveStats.addEnemiesSpawned(1);
}

void Enemy::setHealth(int32_t value) {
    SetHealthRpc call;
    call._health = value;
    sendCall(call, this);
}

void Enemy::local_setHealth(int32_t value) {
    health = value;
    // Adds the full value at each call: setting 1000 and later 1400 on one enemy counts 2400 as
    // spawned.
    if (GameController* gc = GC) gc->waveStats.addHealthSpawned(value);
}

void Enemy::setLoot(int32_t index, float chance, int32_t count) {
    lootChance[index] = chance;
    lootCount[index] = count;
}

int32_t Enemy::currentPlanet() {
    const GameController* gc = GC;
    return gc ? gc->planet : 0;
}

// With base 500 and step 100, star systems 0 and 1 both give 500, and system 4 gives 800.
int32_t Enemy::planetScaled(int32_t base, int32_t step) { return base + std::max(currentPlanet() - 1, 0) * step; }

void Enemy::addCarried(Collectible* item) {
    AddCarriedRpc call;
    call._carried = item;
    sendCall(call, this);
}

void Enemy::local_addCarried(Collectible* item) {
    // The node exists only after local_construct, so items added earlier are dropped without
    // notice. An item that gets in also replaces the loot roll at death, see dropLoot.
    if (!item || !carriedItems || item->parent) return;
    carriedItems->addChild(item);
}

EnemyGroup* Enemy::getGroup() const {
    // The cast gives null both for no target and for a target that is not an EnemyGroup.
    return motionSequencer ? dynamic_cast<EnemyGroup*>(motionSequencer->group.target) : nullptr;
}

// Enemy::tick does not call this: a subclass that follows its sequencer has to, and then copies
// the output to itself, as EggShip::tick does.
void Enemy::tickMotion(double time, double dt) {
    if (motionSequencer) motionSequencer->tick(time, dt);
}

// ---------------------------------------------------------------------------
// Replication

void Enemy::netReplicate(Packet& packet) {
    GameObject::netReplicate(packet);
    if (packet.bWriting) {
        // The read below takes the fields in this same order; change both together.
        packet.doPointer(carriedItems);
        packet.doPointer(motionSequencer);
        packet.doInt(health);
        return;
    }
    // The enemy owns the two nodes: it takes them once, unparented and nobody else's,
    // and a later copy must name the same ones.
    QelBase* carried = nullptr;
    // The pointers are read into locals, so a refused packet leaves the held nodes as they were.
    // The health is read straight into the member.
    MotionSequencer* sequencer = nullptr;
    packet.doPointer(carried);
    packet.doPointer(sequencer);
    packet.doInt(health);
    // The carried-items node is a plain node, as local_construct makes it.
    if (packet.isFailed() || !MyRootObject::mayHoldPlain(this, carriedItems, carried) ||
        !MyRootObject::mayHold(this, motionSequencer, sequencer)) {
        packet.fail();
        return;
    }
    carriedItems = carried;
    motionSequencer = sequencer;
    MyRootObject::hold(this, carried);
    MyRootObject::hold(this, sequencer);
}

void Enemy::netPostReplicate() {
    GameObject::netPostReplicate();
    // Hit areas have to be created before this runs, which is why EggShip makes its own in the
    // construct body.
    if (GameController* gc = GC) registerHitAreas(&gc->enemyAreas);
}

// ---------------------------------------------------------------------------
// Tick and drawing

void Enemy::tick(double time, double dt) {
    {
        // The guard covers the server part only; its block ends before the tick below, which every
        // host runs.
        NestedBroadcastGuard server;
        if (!server.bSkip) serverTick(time);
    }
    QelBase::tick(time, dt);
}

void Enemy::serverTick(double time) {
    // An enemy that has flown its path to the end is only flagged dead: die does not run, so there
    // are no points, loot or kill count. Movers have to be queued before a server tick sees
    // bKillWhenDone, or the empty sequencer ends the enemy at once.
    if (motionSequencer && motionSequencer->bKillWhenDone && !motionSequencer->firstChild) bDead = true;
    // The default interval of 0 means the enemy has no attack schedule.
    if (attackIntervalMin <= 0) return;
    // Zero stands for not scheduled yet. The first tick only sets the time: at 100 s with a first
    // delay of 2 s, the first attack comes after 102 s.
    if (nextAttackTime == 0) {
        nextAttackTime = time + (firstAttackDelay > 0 ? firstAttackDelay : randomPause());
        return;
    }
    if (!(time > nextAttackTime)) return;
    sendAttack(position, 0);
    // With 4 attacks per burst, counts 1 to 3 wait the short interval and the fourth starts the
    // long pause. With 1, every attack is followed by the long pause. Times count from the current
    // tick, so a late tick delays the rest and never causes two attacks at once.
    if (++burstCount < attacksPerBurst) {
        nextAttackTime = time + burstInterval;
        return;
    }
    burstCount = 0;
    nextAttackTime = time + randomPause();
}

// For limits 2 and 4, a draw of 16384 gives 2 + 2 x 0.5 = 3. The upper limit itself is not reached
// by the fraction.
double Enemy::randomPause() const {
    const float r = float(qelRand()) * kRandScale;
    const float low = float(attackIntervalMin);
    const float high = float(attackIntervalMax);
    return double(low + (high - low) * r);
}

void Enemy::render() {
    GameObject::render();
    if (!theQel || !(theQel->debugLevel & DEBUG_ENEMIES)) return;
    if (motionSequencer) motionSequencer->render();
    if (theGlobal && theGlobal->fontSmall)
        theGlobal->fontSmall->drawTextAt(position.x, position.y, position.z, 0xFFFFFF00, FONT_ALIGN_CENTER,
                                         format("%d", health));
}

// ---------------------------------------------------------------------------
// Damage and death

int Enemy::hit(GameObject* fromObject, int amount, int damageType, const D3DXVECTOR3& location, HitArea* hitArea) {
    // A dead enemy takes no further hits, which keeps a second shot from sending its death, and so
    // its points and loot, again.
    if (health < 1) return 0;
    GameController* gc = GC;
    float d = scaleDamage(float(amount), damageType, hitArea);
    d = d / float((gc ? gc->difficulty : 0) + 1);
    // Each player beyond the first adds half to the divisor. If 30 is left after scaleDamage,
    // difficulty 1 makes it 15, three players make it 7.5, and the cast below cuts that to 7.
    d = d / (1.0f + 0.5f * float(playerCount() - 1));
    const int32_t damage = int32_t(d);

    // Counted before the subtraction and capped at the health left: 7 damage on 5 health counts as
    // 5, though the method still returns 7.
    if (gc) gc->waveStats.addDamageDealt(std::min(damage, health));
    health -= damage;
    // The hit goes out before the death, so onHit has seen the lethal flag by the time die runs.
    // Damage cut down to 0 sends no hit.
    if (damage > 0) sendHit(location, health <= 0);
    if (health <= 0) sendDie(fromObject);
    if (damage > 0) showDamage(damage, location);
    return damage;
}

void Enemy::showDamage(int32_t damage, const D3DXVECTOR3& location) const {
    NestedServerCallGuard client;
    if (client.bSkip) return;
    // A profile is found only when theGlobal is set, so the null test on it has to stay ahead of
    // the font access below.
    const ProfileData* profile = profileOfGame();
    GameController* gc = GC;
    if (!profile || !gc || !gc->overEffectLayer || !theGlobal->fontSmallOutline ||
        !profile->isUnlockableActive(ProfileData::UNLOCKABLE_DAMAGEINDICATOR))
        return;
    gc->overEffectLayer->append(new MovingTextLabel(theGlobal->fontSmallOutline, location.x, location.y, location.z,
                                                    format("-%d", damage), 0xFFFF0000, 0, 64, 0, 0.75));
}

void Enemy::onHit(const D3DXVECTOR3&, bool) {}

void Enemy::attack(const D3DXVECTOR3&, int32_t) {}

void Enemy::die(GameObject* fromObject) {
    {
        NestedBroadcastGuard server;
        if (!server.bSkip) {
            // The group is told first, while the enemy is not yet flagged dead and still holds its
            // loot.
            if (EnemyGroup* group = getGroup()) group->onMemberKilled(this);
            bDead = true;
            dropLoot();
        }
    }
    // The killer may be gone on this host already; only an owned one scores.
    if (PlayerInfo* killer = fromObject ? fromObject->getOwnerOrNull() : nullptr) {
        // Outside the server block, so each host adds the same score for itself. Without a killer
        // the points are skipped, but the kill below still counts.
        killer->addScore(calcPoints());
        killer->onEnemyKilled();
    }
    if (!bCountsForStatistics) return;
    if (GameController* gc = GC) gc->waveStats.addEnemiesKilled(1);
}

void Enemy::dropLoot() {
    if (!carriedItems) return;
    // The roll fills the same node that carried pickups use, so the loop below hands out either
    // kind.
    if (!carriedItems->firstChild) rollLoot();
    GameController* gc = GC;
    // Without a layer the items stay in the node and go with the enemy.
    if (!gc || !gc->collectibleLayer) return;
    while (auto* item = static_cast<QelBase*>(carriedItems->firstChild)) {
        // Taking the item out first is what ends the loop, and it leaves the item without a parent
        // before the layer takes it.
        carriedItems->rpc_removeChild(item);
        gc->collectibleLayer->rpc_addChild(item);
    }
}

// ---------------------------------------------------------------------------
// Senders of the hooks

void Enemy::sendHit(const D3DXVECTOR3& damageLocation, bool bLethal) {
    HitRpc call;
    call.damageLocation = damageLocation;
    call.bLethal = bLethal;
    sendCall(call, this);
}

void Enemy::sendDie(GameObject* fromObject) {
    DieRpc call;
    call.fromObject = fromObject;
    sendCall(call, this);
}

void Enemy::sendAttack(const D3DXVECTOR3& at, int32_t attackType) {
    AttackRpc call;
    // The peers receive 16-bit coordinates: the server's body works with the same ones,
    // so what the attack makes lies at one place on every host.
    call._position = quantizedPlanePoint(at);
    call.attackType = attackType;
    sendCall(call, this);
}

// ---------------------------------------------------------------------------
// Calls

void Enemy::ConstructRpc::execute() { target->local_construct(); }

void Enemy::AddCarriedRpc::serialize(Packet& packet) {
    EnemyTargetRpc<Enemy>::serialize(packet);
    packet.doPointer(_carried);
    // The carried node dies with the enemy: a pickup it may not adopt (the enemy would
    // die with the pickup) fails the message.
    if (packet.bWriting || packet.isFailed() || !_carried || _carried->parent || !target->carriedItems) return;
    // A pickup that is unknown or already in a list does not get this far: the message stands and
    // local_addCarried skips it.
    if (THEROLE->root && !THEROLE->root->mayAdopt(_carried, target->carriedItems)) packet.fail();
}

void Enemy::AddCarriedRpc::addPropertiesTo(BasicLink* list) {
    addPropertyPointer<Collectible>(list, "_carried", _carried);
}

void Enemy::AddCarriedRpc::execute() { target->local_addCarried(_carried); }

void Enemy::SetHealthRpc::serialize(Packet& packet) {
    EnemyTargetRpc<Enemy>::serialize(packet);
    packet.doInt(_health);
}

void Enemy::SetHealthRpc::addPropertiesTo(BasicLink* list) { addPropertyInt(list, "_health", _health); }

void Enemy::SetHealthRpc::execute() { target->local_setHealth(_health); }

void EnemyHitCall::serialize(Packet& packet) {
    EnemyTargetRpc<Enemy>::serialize(packet);
    packet.doVector2(damageLocation);
    packet.doBool(bLethal);
}

void EnemyHitCall::addPropertiesTo(BasicLink* list) {
    addPropertyVector(list, "damageLocation", damageLocation);
    addPropertyBool(list, "bLethal", bLethal);
}

// The target is typed as Enemy, but onHit is virtual, so the subclass's override runs; the same
// holds for die and attack below.
void EnemyHitCall::execute() { target->onHit(damageLocation, bLethal); }

void EnemyDieCall::serialize(Packet& packet) {
    EnemyTargetRpc<Enemy>::serialize(packet);
    packet.doPointer(fromObject);
}

void EnemyDieCall::addPropertiesTo(BasicLink* list) {
    addPropertyPointer<GameObject>(list, "fromObject", fromObject);
}

// fromObject can be null here, and die then gives no points.
void EnemyDieCall::execute() { target->die(fromObject); }

void EnemyAttackCall::serialize(Packet& packet) {
    EnemyTargetRpc<Enemy>::serialize(packet);
    packet.doVector2(_position);
    packet.doInt(attackType);
}

void EnemyAttackCall::addPropertiesTo(BasicLink* list) {
    addPropertyVector(list, "_position", _position);
    addPropertyInt(list, "attackType", attackType);
}

// The schedule in serverTick always sends type 0; other types come only from direct calls of
// sendAttack.
void EnemyAttackCall::execute() { target->attack(_position, attackType); }
