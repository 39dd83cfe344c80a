/*
 * Runs enemy formations: joining, release of waiting members, movement and the end of a group. A
 * sender such as construct or addMember only fills a call object for sendCall; the call's execute
 * runs the matching local_ body on its target. Two variants share one scheme: local_construct
 * makes a waiting node, added members are parked there, and tick moves them into the group before
 * EnemyGroup::tick runs. Construct must come before addMember, because without the node a member
 * is not parked. Release, ending and new paths are decided only where NestedBroadcastGuard does
 * not skip.
 */
#include "game/enemies/EnemyGroup.h"

#include <cmath>

#include "engine/core/CRandom.h"
#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/core/QelBaseRpc.h"
#include "engine/net/NetRole.h"
#include "game/objects/Mover.h"
#include "game/players/PlayerInfo.h"
#include "game/session/MyRootObject.h"

QEL_IMPLEMENT_DYNAMIC(EnemyGroup)
QEL_IMPLEMENT_DYNAMIC(EnemyGroupStaggered)
QEL_IMPLEMENT_DYNAMIC(EnemyGroupLimited)
QEL_IMPLEMENT_DYNAMIC(EnemyGroupBezier)
QEL_IMPLEMENT_DYNAMIC_NAMED(EnemyGroup::ConstructRpc, EnemyGroup_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(EnemyGroup::AddMemberRpc, EnemyGroup_AddMemberRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(EnemyGroup::SetDormantRpc, EnemyGroup_SetDormantRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(EnemyGroupStaggered::ConstructRpc, EnemyGroupStaggered_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(EnemyGroupStaggered::AddMemberRpc, EnemyGroupStaggered_AddMemberRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(EnemyGroupLimited::ConstructRpc, EnemyGroupLimited_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(EnemyGroupLimited::AddMemberRpc, EnemyGroupLimited_AddMemberRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(EnemyGroupBezier::ConstructRpc, EnemyGroupBezier_ConstructRpc)

namespace {

float randomFraction() { return float(qelRand()) * (1.0f / 32768.0f); }

// A fresh plain node registered under the next id (every host alike), held by `group`.
QelBase* makeWaitingNode(EnemyGroup* group) {
    auto* node = new QelBase;
    // Takes the next id, so hosts stay in step only if each makes this node at the same point
    // among its registrations.
    THEROLE->registerObject(node);
    MyRootObject::hold(group, node);
    return node;
}

} // namespace

// ---------------------------------------------------------------------------
// EnemyGroup

EnemyGroup::EnemyGroup() { bCountsForStatistics = false; }

EnemyGroup::~EnemyGroup() = default;

void EnemyGroup::construct() {
    ConstructRpc call;
    sendCall(call, this);
}

void EnemyGroup::local_construct() {
    Enemy::local_construct();
    // No null check here: the sequencer must exist once Enemy::local_construct has returned.
    motionSequencer->groupAlpha = 1;
}

void EnemyGroup::addMember(Enemy* member) {
    AddMemberRpc call;
    call.obj = member;
    sendCall(call, this);
}

// The list keeps joining order, which onMemberKilled relies on. A member without a sequencer is
// still appended but gets no link to the group's frame.
void EnemyGroup::local_addMember(Enemy* member) {
    append(member);
    if (member->motionSequencer) member->motionSequencer->group.assign(this);
}

bool EnemyGroup::isEmpty() const { return !firstChild; }

// Must run while the member is still in the list. With A, B and C joined, killing A keeps the
// flag; killing B while A is still listed clears it, and nothing here sets it again.
void EnemyGroup::onMemberKilled(Enemy* member) {
    ++killedCount;
    if (firstChild != member) bKilledInOrder = false;
}

void EnemyGroup::setDormantLocal(bool b) {
    GameObject::setDormantLocal(b);
    // Covers joined members only; parked ones stay dormant until releaseWaiting wakes them.
    for (BasicLink* m = firstChild; m; m = m->next) static_cast<GameObject*>(m)->setDormant(b);
}

void EnemyGroup::tick(double time, double dt) {
    if (MotionSequencer* s = motionSequencer) {
        // Ticked first, so the position and heading below are this tick's and the members, ticked
        // last, follow them.
        s->tick(time, dt);
        D3DXVECTOR3 turn = rotation;
        if (s->headingEnum != MotionSequencer::HEADING_FOLLOW_NOTURN) turn.z = s->absOutputHeading;
        set(nullptr, &s->absOutputPos, &turn, nullptr);
    }
    {
        NestedBroadcastGuard server;
        if (!server.bSkip) serverCheckEnd();
    }
    Enemy::tick(time, dt);
}

// Returns early once dead, so the bonus is paid at most once. isEmpty is virtual, so a waiting
// member also keeps the group alive. With bDieWhenEmpty set, a group without members at its first
// check ends there, so members must be added before that.
bool EnemyGroup::serverCheckEnd() {
    if (bDead) return true;
    const MotionSequencer* s = motionSequencer;
    const bool motionEnded = s && s->bKillWhenDone && !s->firstChild;
    if (!(bDieWhenEmpty && isEmpty()) && !motionEnded) return false;
    const MyRootObject* root = currentRootObject();
    // Three kills pay nothing, four in order pay with a count of 4. If the motion ended the group,
    // survivors do not prevent the bonus.
    if (bPeckingOrderBonus && bKilledInOrder && killedCount > 3 && root && root->playerInfoList) {
        for (BasicLink* p = root->playerInfoList->firstChild; p; p = p->next)
            static_cast<PlayerInfo*>(p)->giveBonus(BONUS_PECKINGORDER, killedCount);
    }
    bDead = true;
    return true;
}

void EnemyGroup::parkWaiting(QelBase* waiting, Enemy* member) {
    if (!waiting) return;
    waiting->append(member);
    member->setDormant(true);
}

bool EnemyGroup::isEmptyWith(const QelBase* waiting) const {
    return !firstChild && (!waiting || !waiting->firstChild);
}

void EnemyGroup::replicateWaiting(Packet& packet, QelBase*& waiting) {
    if (packet.bWriting) {
        packet.doPointer(waiting);
        return;
    }
    // The group owns the node and destroys it: it takes a plain one once, as its
    // construct makes it, and a later copy must name the same one.
    QelBase* read = nullptr;
    packet.doPointer(read);
    if (packet.isFailed() || !MyRootObject::mayHoldPlain(this, waiting, read)) {
        packet.fail();
        return;
    }
    waiting = read;
    MyRootObject::hold(this, read);
}

bool EnemyGroup::mayJoin(const Enemy* member) const {
    if (!member || member == this || member->parent) return false;
    // A member goes under the group or under its waiting node, which goes with the
    // group only: asking for the group covers both.
    return !THEROLE || !THEROLE->root || THEROLE->root->mayAdopt(member, this);
}

// The member leaves the waiting node first, because mayJoin refuses one that still has a parent.
// It then joins through the direct call; the variant's addMember would park it again.
void EnemyGroup::releaseWaiting(Enemy* member, QelBase* waiting) {
    waiting->rpc_removeChild(member);
    member->setDormant(false);
    EnemyGroup::addMember(member);
}

// ---------------------------------------------------------------------------
// EnemyGroupStaggered

EnemyGroupStaggered::EnemyGroupStaggered() = default;

EnemyGroupStaggered::~EnemyGroupStaggered() {
    // The field is cleared before the node is destroyed, so code reached from destroyHeld finds no
    // waiting node instead of a dying one.
    QelBase* waiting = waitingMembers;
    waitingMembers = nullptr;
    MyRootObject::destroyHeld(this, waiting);
}

void EnemyGroupStaggered::construct(double initialDelay, double separationDelayMin, double separationDelayMax) {
    ConstructRpc call;
    call.initialDelay = initialDelay;
    call._separationDelayMin = separationDelayMin;
    call._separationDelayMax = separationDelayMax;
    sendCall(call, this);
}

void EnemyGroupStaggered::local_construct(double initialDelay, double separationDelayMin,
                                          double separationDelayMax) {
    EnemyGroup::local_construct();
    releaseTimer = initialDelay;
    _separationDelayMin = separationDelayMin;
    _separationDelayMax = separationDelayMax;
    waitingMembers = makeWaitingNode(this);
}

void EnemyGroupStaggered::addMember(Enemy* member) {
    AddMemberRpc call;
    call.obj = member;
    sendCall(call, this);
}

void EnemyGroupStaggered::local_addWaiting(Enemy* member) { parkWaiting(waitingMembers, member); }

// serverCheckEnd asks this, so a group with nobody active but somebody waiting does not end as
// empty.
bool EnemyGroupStaggered::isEmpty() const { return isEmptyWith(waitingMembers); }

bool EnemyGroupStaggered::isBuilt() const { return EnemyGroup::isBuilt() || waitingMembers; }

// The timer and the delay range are not written here; tick uses them only where the guard does not
// skip.
void EnemyGroupStaggered::netReplicate(Packet& packet) {
    Enemy::netReplicate(packet);
    replicateWaiting(packet, waitingMembers);
}

void EnemyGroupStaggered::tick(double time, double dt) {
    {
        NestedBroadcastGuard server;
        if (!server.bSkip && waitingMembers) {
            // Keeps falling while nobody waits, so a member added after it has run out is released
            // in the next tick that is not skipped.
            releaseTimer -= dt;
            // A positive delay stops the loop after one release; a delay of 0 lets it go on, so
            // with both bounds 0 everyone waiting joins at once.
            while (releaseTimer <= 0) {
                auto* next = static_cast<Enemy*>(waitingMembers->firstChild);
                if (!next) break;
                releaseWaiting(next, waitingMembers);
                const float low = float(_separationDelayMin);
                const float high = float(_separationDelayMax);
                // With bounds 1 and 3 and a fraction of 0.25 the delay is 1.5. It replaces the
                // timer, so time overshot below 0 is not carried over.
                releaseTimer = double(low + (high - low) * randomFraction());
            }
        }
    }
    EnemyGroup::tick(time, dt);
}

// ---------------------------------------------------------------------------
// EnemyGroupLimited

EnemyGroupLimited::EnemyGroupLimited() { bPeckingOrderBonus = false; }

EnemyGroupLimited::~EnemyGroupLimited() {
    QelBase* waiting = waitingMembers;
    waitingMembers = nullptr;
    MyRootObject::destroyHeld(this, waiting);
}

void EnemyGroupLimited::construct(int32_t n) {
    ConstructRpc call;
    call._n = n;
    sendCall(call, this);
}

void EnemyGroupLimited::local_construct(int32_t n) {
    EnemyGroup::local_construct();
    _n = n;
    waitingMembers = makeWaitingNode(this);
}

void EnemyGroupLimited::addMember(Enemy* member) {
    AddMemberRpc call;
    call.obj = member;
    sendCall(call, this);
}

void EnemyGroupLimited::local_addWaiting(Enemy* member) { parkWaiting(waitingMembers, member); }

bool EnemyGroupLimited::isEmpty() const { return isEmptyWith(waitingMembers); }

bool EnemyGroupLimited::isBuilt() const { return EnemyGroup::isBuilt() || waitingMembers; }

void EnemyGroupLimited::netReplicate(Packet& packet) {
    Enemy::netReplicate(packet);
    replicateWaiting(packet, waitingMembers);
}

void EnemyGroupLimited::tick(double time, double dt) {
    {
        NestedBroadcastGuard server;
        // With _n = 3, one active and four waiting, two are released and two stay. Each release
        // must raise count() before the next test, or the loop would empty the waiting node. An _n
        // of 0 or less releases nobody, and the group cannot end as empty while someone waits.
        if (!server.bSkip && waitingMembers) {
            // Killed members count until they have left the list.
            while (int32_t(count()) < _n) {
                auto* next = static_cast<Enemy*>(waitingMembers->firstChild);
                if (!next) break;
                releaseWaiting(next, waitingMembers);
            }
        }
    }
    EnemyGroup::tick(time, dt);
}

// ---------------------------------------------------------------------------
// EnemyGroupBezier

EnemyGroupBezier::EnemyGroupBezier() = default;

EnemyGroupBezier::~EnemyGroupBezier() = default;

void EnemyGroupBezier::construct(float bezierSpeed, bool bBezierTimeBased, float tangentLength, float minX,
                                 float maxX, float minY, float maxY) {
    ConstructRpc call;
    call._bezierSpeed = bezierSpeed;
    call._bBezierTimeBased = bBezierTimeBased;
    call._tangentLength = tangentLength;
    call._minX = minX;
    call._maxX = maxX;
    call._minY = minY;
    call._maxY = maxY;
    sendCall(call, this);
}

void EnemyGroupBezier::local_construct(float bezierSpeed, bool bBezierTimeBased, float tangentLength, float minX,
                                       float maxX, float minY, float maxY) {
    EnemyGroup::local_construct();
    _bezierSpeed = bezierSpeed;
    _bBezierTimeBased = bBezierTimeBased;
    _tangentLength = tangentLength;
    _minX = minX;
    _maxX = maxX;
    _minY = minY;
    _maxY = maxY;
}

void EnemyGroupBezier::tick(double time, double dt) {
    // The base tick comes first: if bKillWhenDone is set and the motions have run out, it ends the
    // group, and the bDead test below then stops a new path.
    EnemyGroup::tick(time, dt);
    NestedBroadcastGuard server;
    if (!server.bSkip && !bDead && motionSequencer && !motionSequencer->firstChild) queueNextPath();
}

void EnemyGroupBezier::queueNextPath() {
    // The first draw places y, the second x. With x from -300 to 300 a second draw of 0.75 gives
    // 150.
    const float r1 = randomFraction();
    const float r2 = randomFraction();
    const D3DXVECTOR3 target(_minX + (_maxX - _minX) * r2, _minY + (_maxY - _minY) * r1, 0);
    const D3DXVECTOR3 from = motionSequencer->absOutputPos;
    // Radians from the x axis; the departure tangent points along it, so the new path leaves in
    // the current heading.
    const float h = motionSequencer->absOutputHeading;
    const D3DXVECTOR3 toTarget = target - from;
    const float length = std::sqrt(toTarget.x * toTarget.x + toTarget.y * toTarget.y);
    // Scales the straight line to the target to _tangentLength: (30, 40) has length 50, so a
    // tangent length of 100 gives (60, 80). A group already on its target gets a zero tangent
    // instead of a division by 0.
    const D3DXVECTOR3 arrive = length > 0 ? toTarget * (_tangentLength / length) : D3DXVECTOR3(0, 0, 0);
    queueBezierPath(motionSequencer, _bezierSpeed, _bBezierTimeBased, from,
                    D3DXVECTOR3(std::cos(h), std::sin(h), 0) * _tangentLength, target, arrive);
}

// ---------------------------------------------------------------------------
// Calls

void EnemyGroup::ConstructRpc::execute() { target->local_construct(); }

// mayJoin is tested only when the call is read from a packet; a local caller must itself pass a
// valid member without a parent.
void EnemyGroup::AddMemberRpc::execute() { target->local_addMember(obj); }

void EnemyGroup::SetDormantRpc::serialize(Packet& packet) {
    // The same method writes and reads, so the order of the steps is the wire format.
    EnemyTargetRpc<EnemyGroup>::serialize(packet);
    packet.doBool(_bDormant);
}

void EnemyGroup::SetDormantRpc::addPropertiesTo(BasicLink* list) { addPropertyBool(list, "_bDormant", _bDormant); }

void EnemyGroup::SetDormantRpc::execute() { target->setDormantLocal(_bDormant); }

void EnemyGroupStaggered::ConstructRpc::serialize(Packet& packet) {
    EnemyConstructCall<EnemyGroupStaggered>::serialize(packet);
    packet.doDouble16(initialDelay);
    packet.doDouble16(_separationDelayMin);
    packet.doDouble16(_separationDelayMax);
}

void EnemyGroupStaggered::ConstructRpc::addPropertiesTo(BasicLink* list) {
    addPropertyDouble(list, "initialDelay", initialDelay);
    addPropertyDouble(list, "_separationDelayMin", _separationDelayMin);
    addPropertyDouble(list, "_separationDelayMax", _separationDelayMax);
}

void EnemyGroupStaggered::ConstructRpc::execute() {
    target->local_construct(initialDelay, _separationDelayMin, _separationDelayMax);
}

// Only parks the member; the join follows later as a separate EnemyGroup::AddMemberRpc from
// releaseWaiting.
void EnemyGroupStaggered::AddMemberRpc::execute() { target->local_addWaiting(obj); }

void EnemyGroupLimited::ConstructRpc::serialize(Packet& packet) {
    EnemyConstructCall<EnemyGroupLimited>::serialize(packet);
    packet.doInt(_n);
}

void EnemyGroupLimited::ConstructRpc::addPropertiesTo(BasicLink* list) { addPropertyInt(list, "_n", _n); }

void EnemyGroupLimited::ConstructRpc::execute() { target->local_construct(_n); }

void EnemyGroupLimited::AddMemberRpc::execute() { target->local_addWaiting(obj); }

void EnemyGroupBezier::ConstructRpc::serialize(Packet& packet) {
    EnemyConstructCall<EnemyGroupBezier>::serialize(packet);
    packet.doFloat16(_bezierSpeed);
    packet.doBool(_bBezierTimeBased);
    packet.doFloat16(_tangentLength);
    packet.doFloat16(_minX);
    packet.doFloat16(_maxX);
    packet.doFloat16(_minY);
    packet.doFloat16(_maxY);
}

void EnemyGroupBezier::ConstructRpc::addPropertiesTo(BasicLink* list) {
    addPropertyFloat(list, "_bezierSpeed", _bezierSpeed);
    addPropertyBool(list, "_bBezierTimeBased", _bBezierTimeBased);
    addPropertyFloat(list, "_tangentLength", _tangentLength);
    addPropertyFloat(list, "_minX", _minX);
    addPropertyFloat(list, "_maxX", _maxX);
    addPropertyFloat(list, "_minY", _minY);
    addPropertyFloat(list, "_maxY", _maxY);
}

void EnemyGroupBezier::ConstructRpc::execute() {
    // Five neighbouring arguments are floats, so a swapped pair would compile and only show up as
    // a wrong box or tangent.
    target->local_construct(_bezierSpeed, _bBezierTimeBased, _tangentLength, _minX, _maxX, _minY, _maxY);
}
