// Groups: membership and the frame link, the end rule with the pecking-order bonus,
// the staggered, limited and Bezier variants.
#include <cmath>
#include <vector>

#include "enemies/EnemiesFixture.h"
#include "game/objects/Mover.h"

namespace test {
namespace {

// Groups are built on the bench, filled with plain members and ticked by hand, so each test knows
// exactly how many frames have passed. A member is spawned in the enemy layer, moved into the
// group by fill, and killed with sendDie; step then advances the fixture's clock and ticks the
// group alone. The tests read back child counts, bDead, the path laid and the players' scores. A
// plain group must get its members before the first step, because an empty one ends in that tick.
// A frame of 1/64 s is exact in binary, so the summed time carries no rounding error.
constexpr double kDt = 1.0 / 64;

class EnemyGroupTest : public EnemyBench {
protected:
    // G stands only in the return type, so callers must name it, while Construct is deduced from
    // the lambda.
    template <class G, class Construct>
    G* group(Construct&& construct) {
        return spawn<G>(construct);
    }
    EnemyGroup* plainGroup() {
        return group<EnemyGroup>([](EnemyGroup& g) { g.construct(); });
    }
    // n plain members (health 10) added with addMember of the group's class.
    template <class G>
    std::vector<Enemy*> fill(G* g, int n) {
        std::vector<Enemy*> members;
        for (int i = 0; i < n; ++i) {
            Enemy* m = spawn<Enemy>([](Enemy& e) {
                e.local_construct();
                e.setHealth(10);
            });
            // spawn adds to the enemy layer; members leave it for the group.
            gc->enemyLayer->rpc_removeChild(m);
            // G's own addMember decides the place: a plain group links the member as a child, a
            // staggered one parks it dormant under waitingMembers.
            g->addMember(m);
            members.push_back(m);
        }
        return members;
    }
    // The clock moves before the tick, so the first tick sees 1/64 and not 0.
    void step(Enemy* g) {
        time += kDt;
        g->tick(time, kDt);
    }
    // Walks i links from the head of the player list without a bound check, so i must be below the
    // number of players added.
    int32_t scoreOf(int i) const {
        BasicLink* l = root->playerInfoList->firstChild;
        while (i-- > 0) l = l->next;
        return static_cast<PlayerInfo*>(l)->_score;
    }
    double time = 0;
};

TEST_F(EnemyGroupTest, MembersJoinInOrderAndFollowTheGroupFrame) {
    EnemyGroup* g = plainGroup();
    const auto members = fill(g, 3);
    EXPECT_EQ(g->firstChild, members[0]);
    EXPECT_EQ(g->lastChild, members[2]);
    for (Enemy* m : members) EXPECT_EQ(m->motionSequencer->group.target, g);
    EXPECT_EQ(g->motionSequencer->groupAlpha, 1.0f);
    EXPECT_FALSE(g->bCountsForStatistics);
    EXPECT_FALSE(g->isEmpty());
}

TEST_F(EnemyGroupTest, DormancyReachesEveryMember) {
    EnemyGroup* g = plainGroup();
    const auto members = fill(g, 2);
    g->setDormant(true);
    EXPECT_TRUE(g->bDormant);
    for (Enemy* m : members) EXPECT_TRUE(m->bDormant);
}

struct PeckingCase {
    const char* name;
    int members;
    std::vector<int> killOrder; // member indices; -1 ticks a frame between kills
    int leaveIndex;             // a member that leaves without being killed, or -1
    // Worth 500 points each, and expected on every player's score.
    int expectedBonusCount;     // 0: no bonus
};

class EnemyPeckingOrderTest : public EnemyGroupTest, public ::testing::WithParamInterface<PeckingCase> {};

TEST_P(EnemyPeckingOrderTest, BonusOnlyForMoreThanThreeInOrder) {
    const PeckingCase& c = GetParam();
    addPlayer();
    addPlayer();
    gc->waveStats.setFlightTime(100); // no early-bird bonus in the way
    EnemyGroup* g = plainGroup();
    const auto members = fill(g, c.members);
    // Set directly instead of through sendDie, so the group sees a member that is gone but was not
    // killed.
    if (c.leaveIndex >= 0) members[size_t(c.leaveIndex)]->bDead = true;
    for (int k : c.killOrder) {
        if (k < 0)
            step(g);
        else
            members[size_t(k)]->sendDie(nullptr);
    }
    // The last kill has had no frame after it yet; these steps let the group drop that member and
    // find itself empty.
    for (int i = 0; i < 4 && !g->bDead; ++i) step(g);
    ASSERT_TRUE(g->bDead);
    // Both players get the full bonus although no kill has an owner: FiveInOrder gives each of
    // them 5 x 500 = 2500.
    for (int p = 0; p < 2; ++p) EXPECT_EQ(scoreOf(p), 500 * c.expectedBonusCount) << p;
}

// The bonus counts kills, not members: with four killed and one gone, it is 4 x 500 = 2000. The
// leading -1 in LeaverFirstKeepsTheOrder gives member 0 a frame to leave before member 1 is
// killed. TwoInOneFrame kills 0 and 1 with no step between them, which earns nothing even though
// the indices ascend.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnemyPeckingOrderTest,
    ::testing::Values(PeckingCase{"FiveInOrder", 5, {0, -1, 1, -1, 2, -1, 3, -1, 4}, -1, 5},
                      PeckingCase{"SecondBeforeFirst", 5, {1, -1, 0, -1, 2, -1, 3, -1, 4}, -1, 0},
                      PeckingCase{"FourAndOneLeaves", 5, {0, -1, 1, -1, 2, -1, 3}, 4, 4},
                      PeckingCase{"LeaverFirstKeepsTheOrder", 5, {-1, 1, -1, 2, -1, 3, -1, 4}, 0, 4},
                      PeckingCase{"OnlyThree", 3, {0, -1, 1, -1, 2}, -1, 0},
                      PeckingCase{"TwoInOneFrame", 5, {0, 1, -1, 2, -1, 3, -1, 4}, -1, 0}),
    [](const ::testing::TestParamInfo<PeckingCase>& info) { return std::string(info.param.name); });

TEST_F(EnemyGroupTest, EmptyGroupEndsInItsFirstServerTick) {
    addPlayer();
    EnemyGroup* g = plainGroup();
    step(g);
    EXPECT_TRUE(g->bDead);
    EXPECT_EQ(scoreOf(0), 0);
}

TEST_F(EnemyGroupTest, GroupEndsWithItsMotion) {
    EnemyGroup* g = plainGroup();
    fill(g, 2);
    // With the empty rule off and two members present, only the finished motion can end the group.
    // No mover was added, so the sequencer is already done in the first tick.
    g->bDieWhenEmpty = false;
    g->motionSequencer->setKillWhenDone(true);
    step(g);
    EXPECT_TRUE(g->bDead);
}

TEST_F(EnemyGroupTest, StaggeredReleasesOnePerDelay) {
    auto* g = group<EnemyGroupStaggered>([](EnemyGroupStaggered& s) { s.construct(1.0, 0.5, 0.5); });
    const auto members = fill(g, 4);
    for (Enemy* m : members) {
        EXPECT_EQ(m->parent, g->waitingMembers);
        EXPECT_TRUE(m->bDormant);
    }
    std::vector<double> joined;
    // 200 frames are 3.125 s, enough for the last release at 2.5 s.
    for (int i = 0; i < 200 && joined.size() < 4; ++i) {
        const int32_t before = children(g);
        step(g);
        // At most one time is noted per frame, so two members joining together would leave the
        // list short and fail the size check.
        if (children(g) > before) joined.push_back(time);
    }
    ASSERT_EQ(joined.size(), 4u);
    const double expected[] = {1.0, 1.5, 2.0, 2.5};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(joined[size_t(i)], expected[i], kDt + 1e-9) << i;
    EXPECT_EQ(g->firstChild, members[0]);
    EXPECT_FALSE(members[0]->bDormant);
    EXPECT_EQ(members[0]->motionSequencer->group.target, g);
}

TEST_F(EnemyGroupTest, StaggeredWithNoDelaysReleasesAllAtOnce) {
    auto* g = group<EnemyGroupStaggered>([](EnemyGroupStaggered& s) { s.construct(0, 0, 0); });
    fill(g, 5);
    // A single tick must release all five, so the release cannot stop after one member per frame.
    step(g);
    EXPECT_EQ(children(g), 5);
    EXPECT_EQ(children(g->waitingMembers), 0);
}

TEST_F(EnemyGroupTest, StaggeredIsNotEmptyWhileMembersWait) {
    auto* g = group<EnemyGroupStaggered>([](EnemyGroupStaggered& s) { s.construct(10.0, 0, 0); });
    fill(g, 1);
    // The group has no children yet, and a plain group would end here; the waiting member keeps it
    // alive.
    step(g);
    EXPECT_FALSE(g->bDead);
    EXPECT_FALSE(g->isEmpty());
}

TEST_F(EnemyGroupTest, LimitedRefillsTheFrameAfterAKillLeaves) {
    auto* g = group<EnemyGroupLimited>([](EnemyGroupLimited& l) { l.construct(3); });
    fill(g, 10);
    EXPECT_FALSE(g->bPeckingOrderBonus);
    step(g);
    EXPECT_EQ(children(g), 3);
    EXPECT_EQ(children(g->waitingMembers), 7);

    static_cast<Enemy*>(g->firstChild)->sendDie(nullptr);
    step(g); // the dead member still counts while the release runs, then leaves
    EXPECT_EQ(children(g), 2);
    EXPECT_EQ(children(g->waitingMembers), 7);
    // Now the count starts at 2, below the limit of 3, so one waiting member moves over: 2 + 1 = 3
    // and 7 - 1 = 6.
    step(g);
    EXPECT_EQ(children(g), 3);
    EXPECT_EQ(children(g->waitingMembers), 6);
}

TEST_F(EnemyGroupTest, BezierBoxOfOnePointAimsThereWithAZeroArrivalTangent) {
    auto* g = group<EnemyGroupBezier>(
        [](EnemyGroupBezier& b) { b.construct(100, false, 50, 120, 120, -40, -40); });
    fill(g, 1);
    step(g);
    auto* first = dynamic_cast<BezierMover*>(g->motionSequencer->firstChild);
    ASSERT_NE(first, nullptr);
    // Fly there, then the next path goes from the point to itself.
    // Ids, not addresses: the retired mover's memory may serve the next one.
    const int32_t firstID = first->objectUID;
    auto current = [&] { return static_cast<QelBase*>(g->motionSequencer->firstChild); };
    // The cap of 2000 frames, 31.25 s, only keeps a path that never ends from hanging the test.
    for (int i = 0; i < 2000 && current() && current()->objectUID == firstID; ++i) step(g);
    auto* second = dynamic_cast<BezierMover*>(current());
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second->objectUID, firstID);
    EXPECT_NEAR(g->position.x, 120, 0.5);
    EXPECT_NEAR(g->position.y, -40, 0.5);
    const BezierSegment* segment = second->path.lastSegment();
    ASSERT_NE(segment, nullptr);
    // The exact comparison also fails on NaN, which normalising a zero distance could give.
    EXPECT_EQ(segment->t1, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(segment->p1, D3DXVECTOR3(120, -40, 0));
}

TEST_F(EnemyGroupTest, BezierTargetUsesTheFirstDrawForY) {
    auto* g = group<EnemyGroupBezier>([](EnemyGroupBezier& b) { b.construct(100, false, 10, 0, 320, 0, 320); });
    fill(g, 1);
    // Seeded after fill, so nothing drawn while making the group and its member shifts the
    // sequence. The second seeding replays the same two draws for the group.
    qelSrand(42);
    const float r1 = float(qelRand()) / 32768;
    const float r2 = float(qelRand()) / 32768;
    qelSrand(42);
    step(g);
    auto* mover = dynamic_cast<BezierMover*>(g->motionSequencer->firstChild);
    ASSERT_NE(mover, nullptr);
    ASSERT_NE(mover->path.lastSegment(), nullptr);
    const D3DXVECTOR3 p = mover->path.lastSegment()->p1;
    // The draws are crossed: with r1 = 0.25 and r2 = 0.5 the target is (160, 80), not (80, 160).
    EXPECT_NEAR(p.x, 320 * r2, 0.25);
    EXPECT_NEAR(p.y, 320 * r1, 0.25);
}

} // namespace
} // namespace test
