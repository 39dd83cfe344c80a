// Eggs: flight, the break height, leaving the screen, the swept hit on a player-side
// area, and the splash animation.
#include <cmath>
#include <vector>

#include "enemies/EnemiesFixture.h"

namespace test {
namespace {

// Flies single eggs by hand, frame by frame, and checks what ends them: the break height near the
// bottom, the edge of the screen, or a hit area on the player side. An egg finds its targets
// through the controller's list of player areas, so a target must have registered its area there
// before the egg is ticked. Hits land in a recording object that loses no health, which lets a
// test read who struck, how hard and with what type. The splash is tested apart from the egg, as
// an object of its own.
constexpr float kPi = 3.14159265358979f;
// A power of two, so adding up frames gives exact times and one frame can be compared with kDt
// itself.
constexpr double kDt = 1.0 / 64;

// A player-side object that records the hits it takes.
class HitTarget : public GameObject {
public:
    int hit(GameObject* fromObject, int amount, int damageType, const D3DXVECTOR3&, HitArea*) override {
        hits.push_back({fromObject, amount, damageType});
        // Reports the full amount as taken.
        return amount;
    }
    struct Hit {
        GameObject* from;
        int amount;
        int type;
    };
    std::vector<Hit> hits;
};

class EggTest : public EnemyBench {
protected:
    // Keeps the order of the creation pattern: register, construct, the two replication calls, and
    // only then the layer. The two flags select skin 0.
    Egg* egg(const D3DXVECTOR3& at, float heading, float speed) {
        auto* e = new Egg;
        role->registerObject(e);
        e->construct(at, heading, speed, true, false);
        e->rpc_netPostReplicate();
        e->rpc_netPostInitialState();
        gc->enemyShotLayer->rpc_addChild(e);
        return e;
    }
    // Seconds of flight until the server ends the egg (or the limit).
    double flightTime(Egg* e, double limit = 20) {
        // The egg's clock starts at zero on every call. An egg that outlives the limit is returned
        // alive, so a caller who cares must check bDead.
        double t = 0;
        while (!e->bDead && t < limit) {
            t += kDt;
            e->tick(t, kDt);
        }
        return t;
    }
    HitTarget* target(const D3DXVECTOR3& at) {
        auto* t = new HitTarget;
        role->registerObject(t);
        t->setPosition(at.x, at.y, 0);
        t->invalidate();
        gc->playerLayer->append(t);
        HitArea* area = t->createHitArea(D3DXVECTOR3(0, 0, 0), 10);
        // Gives the area its place before a test moves the object, so a later sweep has a starting
        // point.
        area->updatePosition();
        t->registerHitAreas(&gc->playerAreas);
        return t;
    }
};

TEST_F(EggTest, ConstructSetsFlightAndSkin) {
    const struct {
        bool bigEndian, big;
        int32_t skin;
    } cases[] = {{true, false, 0}, {false, false, 1}, {true, true, 2}, {false, true, 3}};
    for (const auto& c : cases) EXPECT_EQ(Egg::skinIndex(c.bigEndian, c.big), c.skin);

    Egg* e = egg(D3DXVECTOR3(10, 20, 0), 0, 80);
    EXPECT_EQ(e->position, D3DXVECTOR3(10, 20, 0));
    EXPECT_NEAR(e->velocity.x, 80, 1e-4);
    EXPECT_NEAR(e->velocity.y, 0, 1e-4);
    EXPECT_EQ(e->rotation.z, 0);
    EXPECT_EQ(e->damage, 1);
    EXPECT_EQ(e->damageType, 0);
    EXPECT_GE(e->groundOffset, -16.0f);
    EXPECT_LE(e->groundOffset, 0.0f);
}

TEST_F(EggTest, FallingEggBreaksNearTheBottom) {
    Egg* e = egg(D3DXVECTOR3(0, 0, 0), -kPi / 2, 100);
    const double t = flightTime(e);
    // At 100 units a second, 2.5 s is a fall of 250 units and 2.66 s one of 266: the 16 units
    // between them are the range of the egg's random groundOffset.
    EXPECT_GE(t, 2.5);
    EXPECT_LE(t, 2.66 + kDt);
    EXPECT_LT(e->position.y, e->groundOffset + Egg::kGroundLevel);
}

TEST_F(EggTest, EggBelowTheGroundBreaksAtOnce) {
    // At -270 the egg is below even the lowest break height of -266, so the first tick ends it
    // whatever its offset.
    Egg* e = egg(D3DXVECTOR3(0, -270, 0), -kPi / 2, 50);
    EXPECT_DOUBLE_EQ(flightTime(e), kDt);
}

TEST_F(EggTest, EggFlyingUpLeavesTheScreenWithoutBreaking) {
    Egg* e = egg(D3DXVECTOR3(0, 200, 0), kPi / 2, 200);
    const double t = flightTime(e);
    EXPECT_TRUE(e->bDead);
    // The height at death tells this end from a break, which happens near the bottom.
    EXPECT_GT(e->position.y, 300);
    EXPECT_LT(t, 2.0);
}

TEST_F(EggTest, StrikesThePlayerSideAreaItMeets) {
    HitTarget* ship = target(D3DXVECTOR3(0, -100, 0));
    Egg* e = egg(D3DXVECTOR3(0, -60, 0), -kPi / 2, 100);
    // The area's edge is 30 units below the egg. In one second the egg falls 100 units, to -160 at
    // most, still above the break height, so its death can only come from the hit.
    flightTime(e, 1.0);
    ASSERT_EQ(ship->hits.size(), 1u);
    EXPECT_EQ(ship->hits[0].from, e);
    EXPECT_EQ(ship->hits[0].amount, 1);
    EXPECT_EQ(ship->hits[0].type, 0);
    EXPECT_TRUE(e->bDead);
}

TEST_F(EggTest, SweptTestCatchesAShipThatCrossedTheEgg) {
    HitTarget* ship = target(D3DXVECTOR3(-60, -100, 0));
    // The ship moves across the egg's place within one frame (one area update).
    ship->position = D3DXVECTOR3(60, -100, 0);
    ship->invalidate();
    // Confirms the set-up: the ship is 60 units from the egg at both ends of its move and its
    // area's radius is 10, so a test of either end alone would miss.
    ASSERT_EQ(areaOf(ship)->previousPosition, D3DXVECTOR3(-60, -100, 0));
    Egg* e = egg(D3DXVECTOR3(0, -100, 0), -kPi / 2, 0.001f);
    e->tick(kDt, kDt);
    EXPECT_EQ(ship->hits.size(), 1u);
}

TEST_F(EggTest, DormantOrInactiveAreasAreNotStruck) {
    HitTarget* dormant = target(D3DXVECTOR3(0, -100, 0));
    dormant->bDormant = true;
    HitTarget* inactive = target(D3DXVECTOR3(0, -100, 0));
    areaOf(inactive)->bActive = false;
    Egg* e = egg(D3DXVECTOR3(0, -60, 0), -kPi / 2, 100);
    // One second carries the egg from -60 to -160, right through both areas at -100.
    flightTime(e, 1.0);
    EXPECT_TRUE(dormant->hits.empty());
    EXPECT_TRUE(inactive->hits.empty());
}

TEST_F(EggTest, BreakAnimationPlaysOnceAndEnds) {
    const struct {
        float progress;
        int32_t frames;
        int32_t frame;
    } cases[] = {{0, 5, 0}, {0.24f, 5, 0}, {0.25f, 5, 1}, {0.99f, 5, 3}, {1, 5, 4}, {0.5f, 1, 0}};
    for (const auto& c : cases) EXPECT_EQ(EggBreak::frameAt(c.progress, c.frames), c.frame) << c.progress;

    EggBreak splash(D3DXVECTOR3(5, -250, 0));
    EXPECT_GE(splash.rate, 0.75f);
    EXPECT_LT(splash.rate, 1.5f);
    double t = 0;
    // The rate is progress per second, so the slowest splash lasts 1 / 0.75 = 1.33 s, well inside
    // the limit of 3.
    while (!splash.bDead && t < 3) {
        t += kDt;
        splash.tick(t, kDt);
    }
    EXPECT_TRUE(splash.bDead);
    EXPECT_NEAR(t, 1.0 / splash.rate, kDt + 1e-6);
    EXPECT_EQ(splash.pSkin, findSkin("eggBreak:4"));
}

} // namespace
} // namespace test
