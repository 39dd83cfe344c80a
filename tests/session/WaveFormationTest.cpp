// The formation builders one by one on a single role that runs them as every host
// would: where each enemy starts, the paths and skins it is given, the release groups,
// and the limits the builders keep.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/session/ContextHUD.h"
#include "game/session/FormationBuilder.h"
#include "session/WaveFixture.h"

namespace test {
namespace {

constexpr float kPi = 3.14159265358979f;

// Each test calls a builder directly and then looks its products up in the role's object map
// through made(), so it can check enemies buried in groups as well as the group returned. No test
// advances a frame: the checks read the starting offsets, movers and flags as the builder left
// them.
class WaveFormationTest : public EnemyBench {
protected:
    WaveFormationTest() {
        addWaveResources(
            qel, [this](const char* name, int frames) { addTexture(name, 16, 16, frames); },
            [this](const std::string& name) { addSound(name); });
        gc->hud = new ContextHUD;
        adopt(gc, gc->hud);
        // Read last, after the HUD is in place, so that whatever the bench and this constructor
        // registered has a lower id and made() passes over it.
        firstId = role->nextObjectUID;
    }
    // Runs before the base class destructor, while the enemy layer is still there. Enemies that
    // already have a parent are left where they are. made() returns its own vector, so appending
    // does not disturb the loop.
    ~WaveFormationTest() override {
        // The wave puts what a builder returns into the enemy layer; here nobody does,
        // so the loose tops join the tree the bench tears down.
        for (Enemy* e : made<Enemy>())
            if (!e->parent) gc->enemyLayer->append(e);
    }

    // The objects of class T made since the test began, in creation order.
    template <class T>
    std::vector<T*> made() const {
        // The dynamic_cast accepts subclasses of T too: asking for EnemyGroup also brings the
        // limited and staggered groups, which some tests then skip.
        std::vector<T*> out;
        for (const auto& [id, object] : role->objectMap)
            if (id >= firstId)
                if (auto* t = dynamic_cast<T*>(object)) out.push_back(t);
        return out;
    }
    template <class T>
    static T* firstMover(Enemy* e) {
        // Looks at the sequencer's first child alone. The result is null when there is no child or
        // when it is of another class, so a wrong mover type shows up as a null pointer.
        return dynamic_cast<T*>(static_cast<QelBase*>(e->motionSequencer->firstChild));
    }

    // Initialised before the constructor body runs, which works because the base class has set up
    // `gc` by then.
    FormationBuilder build{*gc};
    int32_t firstId = 0;
};

// All twelve rockets must exist as soon as the builder returns, held in waitingMembers, with the
// 0.5 passed in as the delay between releases.
TEST_F(WaveFormationTest, TheTopMissileStrikeSpreadsItsRocketsEvenlyAboveTheScreenHeadingDown) {
    EnemyGroupStaggered* strike = build.createMissileStrike(12, 0.5f, 250.0f);
    const std::vector<RocketHoming*> rockets = made<RocketHoming>();
    ASSERT_EQ(rockets.size(), 12u);
    EXPECT_EQ(strike->waitingMembers->count(), 12u);
    EXPECT_DOUBLE_EQ(strike->_separationDelayMin, 0.5);
    for (size_t i = 0; i < rockets.size(); ++i) {
        const MotionSequencer* s = rockets[i]->motionSequencer;
        // Dividing by 11, one less than the count, puts the first rocket at -360 and the last at
        // 360. The step is about 65.45, so rocket 1 starts near -294.55.
        EXPECT_NEAR(s->relOutputPos.x, -360.0f + 720.0f * float(i) / 11.0f, 1e-3f) << i;
        EXPECT_FLOAT_EQ(s->relOutputPos.y, 390.0f);
        EXPECT_FLOAT_EQ(s->relOutputHeading, 3.0f * kPi / 2.0f);
        EXPECT_EQ(s->groupAlpha, 0.0f);
    }
}

TEST_F(WaveFormationTest, TheSideMissileStrikeAlternatesSidesAndDividesByFifteen) {
    build.createSideMissileStrike(16, 0.25f, 300.0f);
    const std::vector<RocketHoming*> rockets = made<RocketHoming>();
    ASSERT_EQ(rockets.size(), 16u);
    struct Start {
        size_t i;
        float x, y, heading;
    };
    // Even rockets start on the right at 520, odd ones on the left at -520. Heights follow 225 -
    // 450 * i / 15: 225 for rocket 0, 195 for 1 and -225 for 15. The two left headings follow pi/4
    // - (pi/2) * i / 15, which is pi/4 - pi/30 for rocket 1 and -pi/4 for 15.
    for (const Start& c : {Start{0, 520, 225, 3 * kPi / 4}, Start{1, -520, 195, kPi / 4 - kPi / 30},
                           Start{15, -520, -225, -kPi / 4}}) {
        const MotionSequencer* s = rockets[c.i]->motionSequencer;
        EXPECT_FLOAT_EQ(s->relOutputPos.x, c.x) << c.i;
        EXPECT_NEAR(s->relOutputPos.y, c.y, 1e-3f) << c.i;
        EXPECT_NEAR(s->relOutputHeading, c.heading, 1e-5f) << c.i;
    }
}

TEST_F(WaveFormationTest, SaucersCrossFromLeftToRightAtASpeedSetByTheirSize) {
    build.createSaucers(40, 0.25f, 2.5f, 100.0f, 300.0f);
    const std::vector<FlyingSaucer*> saucers = made<FlyingSaucer>();
    ASSERT_EQ(saucers.size(), 40u);
    for (FlyingSaucer* f : saucers) {
        const MotionSequencer* s = f->motionSequencer;
        const auto* m = firstMover<MoveToMover>(f);
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(s->bKillWhenDone);
        EXPECT_FLOAT_EQ(s->relOutputPos.x, -480.0f);
        EXPECT_GE(s->relOutputPos.y, -150.0f);
        EXPECT_LE(s->relOutputPos.y, 225.0f);
        EXPECT_FLOAT_EQ(m->posTo.x, 480.0f);
        // Compared exactly, since the target height must be the starting one for a level crossing.
        EXPECT_EQ(m->posTo.y, s->relOutputPos.y);
        // The speed follows from the size the saucer was given, so it is worked out per saucer:
        // size 2 means 200.
        EXPECT_FLOAT_EQ(m->speed, 100.0f + 50.0f * float(f->size));
        EXPECT_FALSE(m->bTimeBased);
    }
}

TEST_F(WaveFormationTest, SingleEggDronesRiseOnTheHalfTheyFaceAwayFrom) {
    build.createEggDrones(40, 1.0f, 3.0f, 100.0f, 2.0f, 2.0f, 3.0f);
    const std::vector<Bugle*> drones = made<Bugle>();
    ASSERT_EQ(drones.size(), 40u);
    int facingRight = 0;
    for (Bugle* b : drones) {
        const float x = b->motionSequencer->relOutputPos.x;
        EXPECT_FLOAT_EQ(b->motionSequencer->relOutputPos.y, -360.0f);
        // The product is positive only if the drone starts on the side it faces. At x = 200 it
        // must face left: 200 * -1 = -200 passes, 200 * 1 fails. A start at exactly 0 passes
        // either way.
        EXPECT_LE(x * float(b->_facingSign), 0.0f);
        EXPECT_LE(std::fabs(x), 360.0f);
        EXPECT_DOUBLE_EQ(b->_interFireDelay, 3.0);
        const auto* m = firstMover<MoveToMover>(b);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->posTo.x, x);
        EXPECT_FLOAT_EQ(m->posTo.y, 360.0f);
        facingRight += b->_facingSign > 0;
    }
    // Both facings must turn up among the forty, or the sign check above would have tried one half
    // of the screen only.
    EXPECT_GT(facingRight, 0);
    EXPECT_LT(facingRight, 40);
}

TEST_F(WaveFormationTest, DronePairsRideTheirPairBackToBackWithOneDelay) {
    EnemyGroupStaggered* pairs = build.createEggDronePairs(20, 1.0f, 3.0f, 150.0f, 0.5f, 3.0f, 3.0f);
    const std::vector<Bugle*> drones = made<Bugle>();
    ASSERT_EQ(drones.size(), 40u);
    // The pairs are what the group releases, so 20 wait although 40 drones were made.
    ASSERT_EQ(pairs->waitingMembers->count(), 20u);
    // A pair's left drone is made just before its right one, so indices i and i + 1 belong
    // together.
    for (size_t i = 0; i < drones.size(); i += 2) {
        Bugle* left = drones[i];
        Bugle* right = drones[i + 1];
        EXPECT_EQ(left->parent, right->parent);
        EXPECT_EQ(left->_facingSign, -1);
        EXPECT_EQ(right->_facingSign, 1);
        EXPECT_EQ(left->motionSequencer->relOutputPos, D3DXVECTOR3(-44.0f, 0, 0));
        EXPECT_EQ(right->motionSequencer->relOutputPos, D3DXVECTOR3(44.0f, 0, 0));
        EXPECT_EQ(left->motionSequencer->groupAlpha, 1.0f);
        // The drones have no mover and no kill flag of their own. They keep their places 44 either
        // side of the pair's centre, and the pair carries the flag that ends the ride.
        EXPECT_EQ(left->motionSequencer->firstChild, nullptr);
        EXPECT_FALSE(left->motionSequencer->bKillWhenDone);
        const auto* pair = static_cast<EnemyGroup*>(left->parent);
        EXPECT_TRUE(pair->motionSequencer->bKillWhenDone);
        EXPECT_LE(std::fabs(pair->motionSequencer->relOutputPos.x), 320.0f);
    }
}

TEST_F(WaveFormationTest, HuddleRingsEnterFromSpreadOffsetsAndCycleTheirSkins) {
    build.createHuddle(12, 3, 5, 50.0f);
    const std::vector<Chicken*> chickens = made<Chicken>();
    ASSERT_EQ(chickens.size(), 60u);
    // Entry x of the first ring's five chickens in creation order, which does not run from left to
    // right. The thirds of 220 are written to three decimals, hence the wider tolerance below.
    const float entries[5] = {220.0f, 0.0f, -220.0f, -73.333f, 73.333f};
    for (int i = 0; i < 5; ++i) {
        const auto* m = firstMover<BezierMover>(chickens[size_t(i)]);
        ASSERT_NE(m, nullptr);
        const auto points = pathPoints(*m);
        // Two points are a single segment: the entry above the screen and the place in the ring,
        // 50 from its centre at whatever angle.
        ASSERT_EQ(points.size(), 2u);
        EXPECT_NEAR(points[0].first.x, entries[i], 1e-2f) << i;
        EXPECT_FLOAT_EQ(points[0].first.y, 330.0f);
        EXPECT_NEAR(std::hypot(points[1].first.x, points[1].first.y), 50.0f, 1e-3f);
        EXPECT_EQ(m->groupAlphaEnd, 1.0f);
    }
    // The skin goes up by three from ring to ring. After 21 the cycle comes back at 1, not 0, and
    // goes on with 4, 7 and 10.
    const int32_t skins[12] = {0, 3, 6, 9, 12, 15, 18, 21, 1, 4, 7, 10};
    // Ring 2 owns indices 10 to 14. The search for a chicken that is not rare stops at the ring's
    // last one, so it cannot read a skin from the next ring.
    for (size_t ring = 0; ring < 12; ++ring) {
        // One chicken in 200 is a rare one and keeps its own skin.
        size_t i = ring * 5;
        while (chickens[i]->_skinEnum == Chicken::RARESKIN && i < ring * 5 + 4) ++i;
        EXPECT_EQ(chickens[i]->_skinEnum, skins[ring]) << ring;
    }
    for (EnemyGroup* g : made<EnemyGroup>()) {
        // The limited group is no ring, so the bounds on the ring centres are not meant for it.
        if (dynamic_cast<EnemyGroupLimited*>(g)) continue;
        const D3DXVECTOR3& c = g->motionSequencer->relOutputPos;
        EXPECT_GE(c.x, -300.0f);
        EXPECT_LE(c.x, 300.0f);
        EXPECT_GE(c.y, -75.0f);
        EXPECT_LE(c.y, 225.0f);
    }
}

struct StandardCase {
    const char* name;
    int32_t planet;
    int32_t kind; // 0 columns, 1 rows, 2 swoop
    // 32 chickens a filling: three fillings of the columns make 96, two of the rows 64, and the
    // swoop has one.
    size_t chickens;
    // The x the outer group moves to first; its sign tells which way the sway begins.
    float firstSway;
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class WaveStandardTest : public WaveFormationTest, public ::testing::WithParamInterface<StandardCase> {};

TEST_P(WaveStandardTest, FillsTheGridFromTheSwayingGroupWithCappedSkins) {
    const StandardCase& c = GetParam();
    // Must come before the build call, because the chickens get their skins while the builder
    // runs.
    gc->planet = c.planet;
    EnemyGroup* outer = c.kind == 0 ? build.createColumnFormation(3)
                        : c.kind == 1 ? build.createRowFormation(2)
                                      : build.createSwoopFormation(c.planet % 2 == 0);
    EXPECT_TRUE(outer->motionSequencer->bLooping);
    const auto* sway = firstMover<MoveToMover>(outer);
    ASSERT_NE(sway, nullptr);
    EXPECT_EQ(sway->posTo, D3DXVECTOR3(c.firstSway, 0, 0));
    EXPECT_FLOAT_EQ(sway->speed, 25.0f);
    const std::vector<Chicken*> chickens = made<Chicken>();
    ASSERT_EQ(chickens.size(), c.chickens);
    for (Chicken* ch : chickens) {
        const auto* m = firstMover<BezierMover>(ch);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->groupAlphaEnd, 1.0f);
        EXPECT_TRUE(m->bTimeBased);
        // The path's last point is the chicken's slot in the grid. The bounds leave 0.001 for
        // float rounding.
        const D3DXVECTOR3 slot = pathPoints(*m).back().first;
        EXPECT_LE(std::fabs(slot.x), 250.001f);
        EXPECT_GE(slot.y, 19.999f);
        EXPECT_LE(slot.y, 220.001f);
        // The bound includes RARESKIN itself, since a rare chicken may turn up in any of these
        // formations.
        EXPECT_LE(ch->_skinEnum, Chicken::RARESKIN);
    }
}

// The lambda turns each case's name into the test's suffix, so names must be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Formations, WaveStandardTest,
    ::testing::Values(StandardCase{"columns", 2, 0, 96, 100.0f}, StandardCase{"rows", 2, 1, 64, 100.0f},
                      StandardCase{"swoopOdd", 1, 2, 32, -100.0f}, StandardCase{"swoopEven", 2, 2, 32, 100.0f},
                      StandardCase{"columnsLastSystem", 12, 0, 96, 100.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WaveFormationTest, EachRefillOfAColumnTakesTheNextSkinUpToTheLast) {
    gc->planet = 11; // skin 0
    build.createColumnFormation(3);
    const std::vector<Chicken*> chickens = made<Chicken>();
    ASSERT_EQ(chickens.size(), 96u);
    // Column 0: three refills of four, then column 1 starts over.
    for (size_t j = 0; j < 12; ++j) {
        if (chickens[j]->_skinEnum == Chicken::RARESKIN) continue;
        // Integer division gives the refill: chickens 0 to 3 have skin 0, 4 to 7 skin 1 and 8 to
        // 11 skin 2.
        EXPECT_EQ(chickens[j]->_skinEnum, int32_t(j / 4)) << j;
    }
}

TEST_F(WaveFormationTest, FlyThroughChickensLeaveAtTheirPathsEndAndFollowNoGroup) {
    build.createAcrobatics(2, 250.0f, false, false);
    build.createAcrobatics(2, 250.0f, true, true);
    const std::vector<Chicken*> chickens = made<Chicken>();
    ASSERT_EQ(chickens.size(), 16u);
    for (size_t i = 0; i < chickens.size(); ++i) {
        EXPECT_TRUE(chickens[i]->motionSequencer->bKillWhenDone);
        // The skin depends on whether the index is even or odd. This holds across both calls
        // because the first one makes eight chickens, an even number.
        EXPECT_EQ(chickens[i]->_skinEnum, i % 2 == 0 ? 15 : 18);
        const auto* m = firstMover<BezierMover>(chickens[i]);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->groupAlphaEnd, -1.0f);
        EXPECT_FALSE(m->bTimeBased);
        // Six points mean a path of five segments.
        EXPECT_EQ(pathPoints(*m).size(), 6u);
    }
    // The mirrored call starts its first stream in the opposite corner, 50 to the right.
    const D3DXVECTOR3 plain = pathPoints(*firstMover<BezierMover>(chickens[0]))[0].first;
    // Index 8 is the first chicken of the second call. Reading its first point relies on the loop
    // above, which stops the test if a chicken has no Bezier mover.
    const D3DXVECTOR3 mirrored = pathPoints(*firstMover<BezierMover>(chickens[8]))[0].first;
    EXPECT_FLOAT_EQ(plain.x, 440.0f);
    EXPECT_FLOAT_EQ(plain.y, 330.0f);
    // The corner opposite (440, 330) is (-440, -330), and the shift of 50 turns -440 into -390.
    EXPECT_FLOAT_EQ(mirrored.x, -390.0f);
    EXPECT_FLOAT_EQ(mirrored.y, -330.0f);
}

TEST_F(WaveFormationTest, SquareDancingFormationsStartLeftCentreRightWithTheRunningSkin) {
    build.createSquareDancing(10, 3, 150.0f, 4, 5);
    const std::vector<EnemyGroupBezier*> formations = made<EnemyGroupBezier>();
    ASSERT_EQ(formations.size(), 10u);
    const int32_t skins[10] = {0, 3, 6, 9, 12, 15, 18, 21, 1, 4};
    for (size_t i = 0; i < formations.size(); ++i) {
        // i % 3 repeats -300, 0 and 300, so formation 4 starts in the centre again.
        EXPECT_FLOAT_EQ(formations[i]->motionSequencer->relOutputPos.x, -300.0f + 300.0f * float(i % 3)) << i;
        EXPECT_FLOAT_EQ(formations[i]->motionSequencer->relOutputPos.y, 150.0f);
        EXPECT_FLOAT_EQ(formations[i]->_maxY, 225.0f);
        ASSERT_EQ(formations[i]->count(), 20u);
        auto* first = static_cast<Chicken*>(static_cast<QelBase*>(formations[i]->firstChild));
        EXPECT_EQ(first->_skinEnum, skins[i]) << i;
        // The top-left slot of a 4 x 5 grid, entering from 1.1 h + 500 above.
        const auto points = pathPoints(*firstMover<BezierMover>(first));
        EXPECT_EQ(points[1].first, D3DXVECTOR3(-80.0f, 100.0f, 0));
        // h is 300, half the height of the 600 high screen: 1.1 * 300 + 500 = 830.
        EXPECT_FLOAT_EQ(points[0].first.y, 830.0f);
    }
}

TEST_F(WaveFormationTest, TheChickenWaveEndsWhereItBeganWithSingleChickens) {
    build.createChickenWave(40, 0.75f, 100.0f, 2.0f * kPi);
    // The staggered group that releases the carriers is an EnemyGroup as well and has to be left
    // out to reach the count of 40.
    std::vector<EnemyGroup*> carriers;
    for (EnemyGroup* g : made<EnemyGroup>())
        if (!dynamic_cast<EnemyGroupStaggered*>(g)) carriers.push_back(g);
    ASSERT_EQ(carriers.size(), 40u);
    // The 40 carriers spread one full turn over 39 steps. The first stands at angle 0 and the last
    // at 2 pi, where the sine is 0 again, so both have the same x and a single chicken.
    for (EnemyGroup* carrier : {carriers.front(), carriers.back()}) {
        EXPECT_NEAR(carrier->motionSequencer->relOutputPos.x, 320.0f, 1e-3f);
        EXPECT_EQ(carrier->count(), 1u);
        EXPECT_TRUE(carrier->motionSequencer->bKillWhenDone);
    }
    EXPECT_EQ(carriers[10]->count(), 4u); // sin of 10/39 of a turn is close to 1
}

TEST_F(WaveFormationTest, ACarouselWithoutRingsIsOnlyItsTurningGroup) {
    EnemyGroup* outer = build.createGreatBall(0, 3);
    // With no rings the builder must still return a group, complete with its offset and spin
    // mover, and not null.
    EXPECT_TRUE(outer->isEmpty());
    const auto* spin = firstMover<SpinMover>(outer);
    ASSERT_NE(spin, nullptr);
    EXPECT_FLOAT_EQ(spin->rotationRate, -1.0f);
    EXPECT_EQ(outer->motionSequencer->relOutputPos, D3DXVECTOR3(0, 50.0f, 0));
}

TEST_F(WaveFormationTest, ACarouselOfMoreThanFourRingsIsFatal) {
    // The builder ends the process, so the call runs in a child process and this one goes on. The
    // pattern is matched against the child's error output; (.|\n)* lets it run across line breaks.
    // It also pins the function and line reported there, so a change to either has to be made here
    // too.
    EXPECT_EXIT(build.createGreatBall(5, 1), ::testing::ExitedWithCode(255),
                "circles<=4(.|\n)*Function: GameController::createGreatBall\\(\\)(.|\n)*Line: 854");
}

TEST_F(WaveFormationTest, TheSurroundingWaveStartsItsWanderersJustOutsideTheScreen) {
    EnemyGroupLimited* group = build.createSurroundingWave(30, 4);
    EXPECT_EQ(group->_n, 4);
    const std::vector<ChickenWandering*> chickens = made<ChickenWandering>();
    ASSERT_EQ(chickens.size(), 30u);
    for (ChickenWandering* c : chickens) {
        const D3DXVECTOR3& p = c->motionSequencer->relOutputPos;
        // 440 and 330 are 1.1 times half of the 800 x 600 screen. A start at (440, 100) counts as
        // a side and (-200, -330) as top or bottom, since the absolute values cover both edges. A
        // point inside the frame, such as (100, 100), meets neither condition.
        const bool onSide = std::fabs(std::fabs(p.x) - 440.0f) < 1e-2f && std::fabs(p.y) <= 330.01f;
        const bool onTop = std::fabs(std::fabs(p.y) - 330.0f) < 1e-2f && std::fabs(p.x) <= 440.01f;
        EXPECT_TRUE(onSide || onTop) << p.x << " " << p.y;
        EXPECT_TRUE(c->_bBank);
    }
    // A count of zero must still give a group, since the result is dereferenced at once.
    EXPECT_TRUE(build.createSurroundingWave(0, 2)->isEmpty());
}

} // namespace
} // namespace test
