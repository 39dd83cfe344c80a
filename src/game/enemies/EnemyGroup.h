// An enemy that holds other enemies as its members (its children, in the order they
// joined) and moves them as a formation: each member's sequencer follows the group's
// frame. It ends when it is empty or its own motion ends; when more than three members
// were killed strictly in the order they joined, every player gets the pecking-order
// bonus. The staggered group releases waiting members one at a time after random
// delays, the limited group keeps at most n active, and the Bezier group flies endless
// random paths inside a box.
//
// Members are added after the group is in its layer: each member is made, constructed
// and given its movers, then addMember.
#pragma once

#include <cstdint>

#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "game/enemies/Enemy.h"

class EnemyGroup : public Enemy {
    QEL_DECLARE_CLASS(EnemyGroup)
public:
    // Not counted in the statistics.
    EnemyGroup();
    ~EnemyGroup() override;

    // The own sequencer places (and, unless headingEnum is 4, turns) the group; the
    // server ends it; then the Enemy tick, which ticks the members.
    void tick(double time, double dt) override;
    // The group's flag, then every member's dormant call.
    void setDormantLocal(bool bDormant) override;

    virtual bool isEmpty() const;
    // Server, from a member's die.
    virtual void onMemberKilled(Enemy* member);
    // Appends the member and links its sequencer to the group.
    virtual void local_addMember(Enemy* member);
    // Whether a peer's add-member call may make `member` one of the group's: not the
    // group, in no list yet, and one the root lets the group adopt.
    bool mayJoin(const Enemy* member) const;

    // Senders.
    void construct();
    void addMember(Enemy* member);
    // The body every variant's construct runs first: Enemy::local_construct and the
    // own sequencer's group alpha 1.
    void local_construct();

    bool bDieWhenEmpty = true;
    bool bPeckingOrderBonus = true;
    int32_t killedCount = 0;
    bool bKilledInOrder = true;

    class ConstructRpc;
    class AddMemberRpc;
    class SetDormantRpc;

protected:
    // The server's end rule of tick; true when the group has ended.
    bool serverCheckEnd();
    // Server: out of the waiting node, awake, added as a member.
    void releaseWaiting(Enemy* member, QelBase* waiting);
    // The variants with a waiting node: a member parked there, dormant; empty only
    // when neither list holds anyone.
    static void parkWaiting(QelBase* waiting, Enemy* member);
    bool isEmptyWith(const QelBase* waiting) const;
    // The waiting node in a copy; a read one fails the packet unless mayHoldPlain lets
    // the group hold it.
    void replicateWaiting(Packet& packet, QelBase*& waiting);
};

// Members wait in `waitingMembers` (dormant) and join one after each random delay.
class EnemyGroupStaggered : public EnemyGroup {
    QEL_DECLARE_CLASS(EnemyGroupStaggered)
public:
    EnemyGroupStaggered();
    ~EnemyGroupStaggered() override;

    void tick(double time, double dt) override;
    // The Enemy fields and the waiting node.
    void netReplicate(Packet& packet) override;
    bool isEmpty() const override;
    // Also the waiting node.
    bool isBuilt() const override;

    // Senders; members join through the waiting node.
    void construct(double initialDelay, double separationDelayMin, double separationDelayMax);
    void addMember(Enemy* member);
    void local_construct(double initialDelay, double separationDelayMin, double separationDelayMax);
    // Body of the add: into the waiting node, dormant.
    void local_addWaiting(Enemy* member);

    QelBase* waitingMembers = nullptr;
    double releaseTimer = 0;
    double _separationDelayMin = 0;
    double _separationDelayMax = 0;

    class ConstructRpc;
    class AddMemberRpc;
};

// At most `_n` members active at once; the others wait. No pecking-order bonus.
class EnemyGroupLimited : public EnemyGroup {
    QEL_DECLARE_CLASS(EnemyGroupLimited)
public:
    EnemyGroupLimited();
    ~EnemyGroupLimited() override;

    void tick(double time, double dt) override;
    void netReplicate(Packet& packet) override;
    bool isEmpty() const override;
    bool isBuilt() const override;

    void construct(int32_t n);
    void addMember(Enemy* member);
    void local_construct(int32_t n);
    void local_addWaiting(Enemy* member);

    QelBase* waitingMembers = nullptr;
    int32_t _n = 0;

    class ConstructRpc;
    class AddMemberRpc;
};

// Flies Bezier paths to random targets in a box, one after another; members are added
// with EnemyGroup::addMember.
class EnemyGroupBezier : public EnemyGroup {
    QEL_DECLARE_CLASS(EnemyGroupBezier)
public:
    EnemyGroupBezier();
    ~EnemyGroupBezier() override;

    void tick(double time, double dt) override;

    void construct(float bezierSpeed, bool bBezierTimeBased, float tangentLength, float minX, float maxX, float minY,
                   float maxY);
    void local_construct(float bezierSpeed, bool bBezierTimeBased, float tangentLength, float minX, float maxX,
                         float minY, float maxY);

    float _bezierSpeed = 0;
    bool _bBezierTimeBased = false;
    float _tangentLength = 0;
    float _minX = 0;
    float _maxX = 0;
    float _minY = 0;
    float _maxY = 0;

    class ConstructRpc;

private:
    // Server: the next path from the current output to a random target.
    void queueNextPath();
};

// The calls of the groups.
class EnemyGroup::ConstructRpc : public EnemyConstructCall<EnemyGroup> {
    QEL_DECLARE_CLASS(ConstructRpc)
public:
    void execute() override;
};

// "obj": the member. A member that is unknown here, is the group itself, is already in
// a list or is one the root does not let the group adopt (EnemyGroup::mayJoin) fails
// the message.
template <class T>
class EnemyGroupMemberCall : public EnemyTargetRpc<T> {
public:
    void serialize(Packet& packet) override {
        EnemyTargetRpc<T>::serialize(packet);
        packet.doPointer(obj);
        if (!packet.bWriting && !packet.isFailed() && !this->target->mayJoin(obj)) packet.fail();
    }
    void addPropertiesTo(BasicLink* list) override { addPropertyPointer<Enemy>(list, "obj", obj); }

    Enemy* obj = nullptr;
};

class EnemyGroup::AddMemberRpc : public EnemyGroupMemberCall<EnemyGroup> {
    QEL_DECLARE_CLASS(AddMemberRpc)
public:
    void execute() override;
};

// Registered; nothing sends it (dormancy travels through the GameObject call).
class EnemyGroup::SetDormantRpc : public EnemyTargetRpc<EnemyGroup> {
    QEL_DECLARE_CLASS(SetDormantRpc)
public:
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    bool _bDormant = false;
};

class EnemyGroupStaggered::ConstructRpc : public EnemyConstructCall<EnemyGroupStaggered> {
    QEL_DECLARE_CLASS(ConstructRpc)
public:
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    double initialDelay = 0;
    double _separationDelayMin = 0;
    double _separationDelayMax = 0;
};

class EnemyGroupStaggered::AddMemberRpc : public EnemyGroupMemberCall<EnemyGroupStaggered> {
    QEL_DECLARE_CLASS(AddMemberRpc)
public:
    void execute() override;
};

class EnemyGroupLimited::ConstructRpc : public EnemyConstructCall<EnemyGroupLimited> {
    QEL_DECLARE_CLASS(ConstructRpc)
public:
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    int32_t _n = 0;
};

class EnemyGroupLimited::AddMemberRpc : public EnemyGroupMemberCall<EnemyGroupLimited> {
    QEL_DECLARE_CLASS(AddMemberRpc)
public:
    void execute() override;
};

class EnemyGroupBezier::ConstructRpc : public EnemyConstructCall<EnemyGroupBezier> {
    QEL_DECLARE_CLASS(ConstructRpc)
public:
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    float _bezierSpeed = 0;
    bool _bBezierTimeBased = false;
    float _tangentLength = 0;
    float _minX = 0;
    float _maxX = 0;
    float _minY = 0;
    float _maxY = 0;
};
