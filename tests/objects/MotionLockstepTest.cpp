// Motions built by code that runs on every host, followed on a server and a client:
// the client keeps the server's queue (which mover runs, which have finished, the
// flags), continues from the server's values after each retired mover, loses the
// objects whose motion is done, and a client that joins later gets the queue as it is.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Util.h"
#include "engine/media/Renderable.h"
#include "game/objects/MotionSequencer.h"
#include "game/objects/Mover.h"
#include "support/TwoRoleHarness.h"

namespace {

using test::TwoRoleHarness;
using V = D3DXVECTOR3;

// An enemy at its least: it holds a sequencer, ticks it, stands at its output and, on
// the server, leaves play once a kill-when-done motion has run out. Its children are
// the members whose sequencers follow it.
class HolderStandIn : public Renderable, public MotionFrameHolder {
public:
    TEST_CLASS_RECORD(HolderStandIn, "~MotionHolderStandIn", Renderable)
    ~HolderStandIn() override {
        if (motionSequencer) motionSequencer->destroy();
    }

    MotionSequencer* getMotionSequencer() const override { return motionSequencer; }

    void tick(double time, double dt) override {
        if (motionSequencer) {
            motionSequencer->tick(time, dt);
            const V rot(0, 0, motionSequencer->absOutputHeading);
            set(nullptr, &motionSequencer->absOutputPos, &rot, nullptr);
            NestedBroadcastGuard serverOnly;
            if (!serverOnly.bSkip && motionSequencer->bKillWhenDone && !motionSequencer->getCurrentMover())
                bDead = true;
        }
        QelBase::tick(time, dt);
    }
    void netReplicate(Packet& packet) override {
        QelBase::netReplicate(packet);
        packet.doPointer(motionSequencer);
    }

    MotionSequencer* motionSequencer = nullptr;
};

// Runs a recipe on every host, as a wave builder does.
class BuildRpc : public RPC {
public:
    TEST_CLASS_RECORD(BuildRpc, "~MotionBuildRpc", RPC)
    BuildRpc() : RPC(EXECONSERVER | EXECONCLIENT) {}
    void serialize(Packet& packet) override {
        serializeTarget(packet, target);
        packet.doInt(recipe);
    }
    void execute() override;

    QelBase* target = nullptr;
    int32_t recipe = 0;
};

const bool kRegistered [[maybe_unused]] = (HolderStandIn::staticClass(), BuildRpc::staticClass(), true);

// The creation pattern for a holder with its sequencer, placed at `start`.
HolderStandIn* makeHolder(QelBase* parent, const V& start, float groupAlpha) {
    auto* holder = new HolderStandIn;
    THEROLE->registerObject(holder);
    auto* s = new MotionSequencer;
    THEROLE->registerObject(s);
    s->createFinishedList();
    s->rpc_netPostReplicate();
    s->rpc_netPostInitialState();
    holder->motionSequencer = s;
    holder->rpc_netPostReplicate();
    holder->rpc_netPostInitialState();
    if (auto* group = dynamic_cast<HolderStandIn*>(parent)) s->group.assign(group);
    parent->rpc_addChild(holder);
    s->setRelOutput(start, 0, groupAlpha);
    return holder;
}

template <class M, class Setup>
M* addMover(HolderStandIn* holder, Setup setup, float groupAlphaEnd = -1) {
    auto* m = new M;
    THEROLE->registerObject(m);
    setup(*m);
    m->rpc_netPostReplicate();
    m->rpc_netPostInitialState();
    m->groupAlphaEnd = groupAlphaEnd;
    holder->motionSequencer->rpc_addChild(m);
    return m;
}

void addMoveTo(HolderStandIn* holder, float speed, bool timeBased, const V& to) {
    addMover<MoveToMover>(holder, [&](MoveToMover& m) { m.setup(speed, timeBased, to); });
}

// 0: a swaying looping group with a member that flies into its slot and one that flies
// off and ends. 1: one holder with two half-speed legs.
void BuildRpc::execute() {
    if (recipe == 1) {
        HolderStandIn* one = makeHolder(target, V(0, 0, 0), 0);
        addMoveTo(one, 0.5f, true, V(100, 0, 0));
        addMoveTo(one, 0.5f, true, V(100, 100, 0));
        return;
    }
    HolderStandIn* group = makeHolder(target, V(0, 100, 0), 0);
    group->motionSequencer->setLooping(true);
    group->motionSequencer->setHeadingEnum(MotionSequencer::HEADING_FOLLOW_NOTURN);
    addMoveTo(group, 50, false, V(100, 100, 0));
    addMoveTo(group, 50, false, V(-100, 100, 0));

    HolderStandIn* settles = makeHolder(group, V(-300, -200, 0), 0);
    settles->motionSequencer->setHeadingEnum(MotionSequencer::HEADING_TILT);
    addMover<BezierMover>(
        settles,
        [](BezierMover& b) {
            b.setSpeed(1, true);
            b.addPoint(V(-300, -200, 0), V(0, 200, 0));
            b.addPoint(V(-40, 0, 0), V(0, 50, 0));
        },
        1);

    HolderStandIn* leaves = makeHolder(target, V(0, 0, 0), 0);
    leaves->motionSequencer->setKillWhenDone(true);
    addMoveTo(leaves, 1.25f, true, V(300, -100, 0));
    addMoveTo(leaves, 100, false, V(300, -200, 0));
}

void build(TwoRoleHarness& h, int32_t recipe) {
    h.onServer([&] {
        BuildRpc call;
        call.target = h.server->root;
        call.recipe = recipe;
        call.send();
        call.executeLocally();
    });
}

// Each sequencer's queue in order, its finished list and its flags.
void sequencerDigest(NetRole& role, std::string& text) {
    for (const auto& [id, object] : role.objectMap) {
        const auto* s = dynamic_cast<const MotionSequencer*>(object);
        if (!s) continue;
        text += format("sequencer %d queue", id);
        for (const BasicLink* m = s->firstChild; m; m = m->next) text += format(" %d", static_cast<const QelBase*>(m)->objectUID);
        text += " finished";
        if (const QelBase* f = s->getFinishedMovers())
            for (const BasicLink* m = f->firstChild; m; m = m->next) text += format(" %d", static_cast<const QelBase*>(m)->objectUID);
        text += format(" loop %d kill %d heading %d group %d\n", s->bLooping, s->bKillWhenDone, s->headingEnum,
                       s->group.target ? s->group.target->objectUID : 0);
    }
}

MotionSequencer* sequencerOf(NetRole& role, int32_t holderId) {
    auto* holder = dynamic_cast<HolderStandIn*>(role.findObject(holderId, false));
    return holder ? holder->motionSequencer : nullptr;
}

int32_t currentId(const MotionSequencer* s) {
    const Mover* m = s ? s->getCurrentMover() : nullptr;
    return m ? m->objectUID : 0;
}

TEST(MotionLockstepTest, ClientKeepsTheServersQueueAndLosesFinishedHolders) {
    TwoRoleHarness h;
    h.digestHook = sequencerDigest;
    ASSERT_TRUE(h.connect());
    build(h, 0);
    int checks = 0;
    h.stepNetworkTicks(120, [&] { // 6 s: the leaving holder ends, the group sways on
        if (!h.clientUpToDate()) return;
        ++checks;
        ASSERT_EQ(h.serverDigest(), h.clientDigest()) << "tick " << h.server->netTickCount;
    });
    EXPECT_GT(checks, 100);

    std::vector<int32_t> holders;
    for (const auto& [id, object] : h.server->objectMap)
        if (dynamic_cast<HolderStandIn*>(object)) holders.push_back(id);
    ASSERT_EQ(holders.size(), 2u) << "the kill-when-done holder has left";
    for (int32_t id : holders) {
        MotionSequencer* mine = sequencerOf(*h.server, id);
        MotionSequencer* theirs = sequencerOf(*h.client, id);
        ASSERT_TRUE(mine && theirs);
        EXPECT_EQ(currentId(mine), currentId(theirs));
    }
    // The member has settled: both hold the server's slot, fully in the group frame.
    MotionSequencer* member = sequencerOf(*h.server, holders[1]);
    MotionSequencer* memberCopy = sequencerOf(*h.client, holders[1]);
    ASSERT_NE(member->group.target, nullptr);
    EXPECT_EQ(memberCopy->group.target->objectUID, member->group.target->objectUID);
    EXPECT_EQ(memberCopy->relOutputPos, member->relOutputPos);
    EXPECT_EQ(memberCopy->groupAlpha, 1.0f);
}

TEST(MotionLockstepTest, ClientHoldsTheEndOfARetiredMoverUntilTheCallsArrive) {
    TwoRoleHarness h;
    ASSERT_TRUE(h.connect());
    h.stepNetworkTicks(1);
    h.steps(3); // the next frame is a network tick: both roles start in the same frame
    const int32_t holderId = h.server->nextObjectUID;
    build(h, 1);
    h.step();
    MotionSequencer* server = sequencerOf(*h.server, holderId);
    MotionSequencer* client = sequencerOf(*h.client, holderId);
    ASSERT_TRUE(server && client);
    const int32_t firstLeg = currentId(server);
    ASSERT_EQ(currentId(client), firstLeg);
    ASSERT_TRUE(h.stepUntil([&] { return currentId(server) != firstLeg; }, 400));
    if (!h.server->bNetTick) {
        // Retired on the server; the client still runs the old leg, finished at its end.
        EXPECT_EQ(currentId(client), firstLeg);
        EXPECT_EQ(client->getCurrentMover()->alphaDone, 1.0f);
        EXPECT_EQ(client->relOutputPos, V(100, 0, 0));
    }
    h.stepNetworkTicks(1);
    EXPECT_EQ(currentId(client), currentId(server));
    EXPECT_EQ(client->getCurrentMover()->parent, client);
    EXPECT_EQ(static_cast<MoveToMover*>(client->getCurrentMover())->posFrom, V(100, 0, 0));
}

TEST(MotionLockstepTest, JoiningClientGetsTheQueueAsItIs) {
    TwoRoleHarness h;
    h.digestHook = sequencerDigest;
    build(h, 0);
    h.steps(100); // the flight and the first leg of the group are under way
    ASSERT_TRUE(h.connect());
    h.stepNetworkTicks(1);
    ASSERT_TRUE(h.clientUpToDate());
    EXPECT_EQ(h.serverDigest(), h.clientDigest());
    for (const auto& [id, object] : h.server->objectMap) {
        auto* path = dynamic_cast<BezierMover*>(object);
        if (!path) continue;
        auto* copy = dynamic_cast<BezierMover*>(h.client->findObject(id, false));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->path.segmentCount(), path->path.segmentCount());
        EXPECT_NEAR(copy->path.totalLength, path->path.totalLength, 0.5f);
        EXPECT_EQ(copy->groupAlphaEnd, 1.0f);
    }
}

} // namespace
