// Bugles: tuning, the mirrored sprite, area and muzzle, the beep and zap cycle, the
// zap striking only the first live player area on its line, and the ricochet throttle
// that bugles and egg ships share.
#include "enemies/OtherEnemiesFixture.h"
#include "game/enemies/Bugle.h"
#include "game/enemies/EggShip.h"

namespace test {
namespace {

// A bugle waits, warns, then zaps along a horizontal line from its muzzle, and repeats. The tests
// place one with bugle(), then either run its state machine through simulated time or call its
// attack directly to look at the zap alone. HitRecorder targets stand in for players and keep the
// hits they receive, which shows who was struck and by how much. Effects and ricochets are checked
// inside asClient.
class BugleTest : public OtherEnemiesBench {
protected:
    Bugle* bugle(const D3DXVECTOR3& at, double initialDelay, double interDelay, int32_t facing) {
        Bugle* b = spawn<Bugle>([&](Bugle& e) { e.construct(initialDelay, interDelay, facing); });
        // The position is set on the sequencer after construction, and the zero-length tick then
        // carries it to the bugle and its area without using up any of the delay.
        b->motionSequencer->setRelOutput(at, 0, 0);
        b->tick(clock, 0);
        return b;
    }
};

TEST_F(BugleTest, ToughnessGrowsWithTheStarSystem) {
    // Health is 500 plus 150 for each planet above 1: planet 4 gives 500 + 3 * 150 = 950 and
    // planet 12 gives 500 + 11 * 150 = 2150. Planet 0 counts as 1.
    const struct {
        int32_t planet;
        int32_t health;
    } cases[] = {{0, 500}, {1, 500}, {4, 950}, {12, 2150}};
    for (const auto& c : cases) {
        gc->planet = c.planet;
        Bugle* b = bugle(D3DXVECTOR3(0, 0, 0), 1, 1, 1);
        EXPECT_EQ(b->health, c.health) << c.planet;
        EXPECT_EQ(b->basePoints, 15000);
        EXPECT_FLOAT_EQ(b->lootChance[Enemy::LOOT_POWERUP], 1.0f / 30);
        EXPECT_EQ(b->beamLength, 800.0f);
        EXPECT_EQ(b->attackIntervalMin, 0);
    }
}

TEST_F(BugleTest, FacingMirrorsSpriteAreaAndMuzzle) {
    // From the bugle at (100, 50) the area lies 15 behind and 12 below, the muzzle 48 ahead and 15
    // below. Facing left flips only x: 100 + 15 = 115 and 100 - 48 = 52.
    const struct {
        int32_t facing;
        float heading;
        D3DXVECTOR3 area, muzzle;
    } cases[] = {{1, 0, D3DXVECTOR3(85, 38, 0), D3DXVECTOR3(148, 35, 0)},
                 {-1, kPi, D3DXVECTOR3(115, 38, 0), D3DXVECTOR3(52, 35, 0)}};
    for (const auto& c : cases) {
        Bugle* b = bugle(D3DXVECTOR3(100, 50, 0), 1, 1, c.facing);
        EXPECT_EQ(b->scale.x, float(c.facing));
        EXPECT_NEAR(b->heading, c.heading, 1e-6);
        EXPECT_NEAR(areaOf(b)->position.x, c.area.x, 1e-3) << c.facing;
        EXPECT_NEAR(areaOf(b)->position.y, c.area.y, 1e-3) << c.facing;
        EXPECT_NEAR(b->muzzle().x, c.muzzle.x, 1e-3) << c.facing;
        EXPECT_NEAR(b->muzzle().y, c.muzzle.y, 1e-3) << c.facing;
    }
}

TEST_F(BugleTest, BeepsThenZapsHalfASecondLater) {
    // Height 35 is the muzzle's: 50 - 15. At the bugle's own height the target would not be
    // centred on the beam.
    HitRecorder* ship = target(D3DXVECTOR3(300, 35, 0));
    Bugle* b = bugle(D3DXVECTOR3(100, 50, 0), 1.0, 2.0, 1);
    std::vector<std::pair<int32_t, double>> entries;
    int32_t last = b->stateBase.state;
    run(b, 6.0, [&] {
        // Only changes of state are recorded; the assignment inside the braces also updates last
        // for the next step.
        if (b->stateBase.state != last) entries.push_back({last = b->stateBase.state, clock});
    });
    ASSERT_GE(entries.size(), 4u);
    // The initial delay of 1 ends in the warning, half a second later comes the zap, and the 2
    // seconds between attacks lead to the next warning at 3.5. The third zap would fall at 6.5,
    // after the run, hence two hits.
    const std::pair<int32_t, double> expected[] = {{1, 1.0}, {2, 1.5}, {1, 3.5}, {2, 4.0}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(entries[i].first, expected[i].first) << i;
        EXPECT_NEAR(entries[i].second, expected[i].second, 2 * kDt) << i;
    }
    // One zap per state-2 entry, each 100 of type 2 from the bugle.
    ASSERT_EQ(ship->hits.size(), 2u);
    EXPECT_EQ(ship->hits[0].from, b);
    EXPECT_EQ(ship->hits[0].amount, 100);
    EXPECT_EQ(ship->hits[0].type, 2);
}

TEST_F(BugleTest, NoInitialDelayBeepsAtOnce) {
    Bugle* b = bugle(D3DXVECTOR3(0, 0, 0), 0, 1, 1);
    // The zero-length tick in bugle() is enough to leave the waiting state when the delay is 0.
    EXPECT_EQ(b->stateBase.state, Bugle::STATE_WARNING);
}

TEST_F(BugleTest, ZapStrikesOnlyTheFirstLiveAreaOnItsLine) {
    // The dormant and inactive targets are made first and stand nearer than the one expected to be
    // hit, so either would take the zap if it were not skipped.
    HitRecorder* dormant = target(D3DXVECTOR3(200, 35, 0));
    dormant->bDormant = true;
    HitRecorder* inactive = target(D3DXVECTOR3(250, 35, 0));
    areaOf(inactive)->bActive = false;
    HitRecorder* offLine = target(D3DXVECTOR3(250, 100, 0));
    HitRecorder* behind = target(D3DXVECTOR3(-200, 35, 0));
    HitRecorder* first = target(D3DXVECTOR3(350, 35, 0));
    HitRecorder* second = target(D3DXVECTOR3(300, 35, 0));
    // The delays of 5 do not matter here, since the attack is called directly and no time is run.
    Bugle* b = bugle(D3DXVECTOR3(100, 50, 0), 5, 5, 1);
    b->sendAttack(b->position, 0);
    EXPECT_TRUE(dormant->hits.empty());
    EXPECT_TRUE(inactive->hits.empty());
    EXPECT_TRUE(offLine->hits.empty());
    EXPECT_TRUE(behind->hits.empty());
    // The list order decides, not the distance.
    EXPECT_EQ(first->hits.size(), 1u);
    EXPECT_TRUE(second->hits.empty());

    // The mirrored bugle fires from x = 52 towards the target at -200, and the earlier hit on the
    // right must stay the only one there.
    Bugle* left = bugle(D3DXVECTOR3(100, 50, 0), 5, 5, -1);
    left->sendAttack(left->position, 0);
    EXPECT_EQ(behind->hits.size(), 1u);
    EXPECT_EQ(first->hits.size(), 1u);
}

TEST_F(BugleTest, ClientShowsTheBeamAndTheWarningFlare) {
    Bugle* b = nullptr;
    asClient([&] {
        b = bugle(D3DXVECTOR3(0, 0, 0), 0, 5, 1);
        // With no initial delay the bugle is already warning, so the flare is its child, while
        // this call adds the beam to the effect layer.
        b->attack(b->position, 0);
    });
    EXPECT_EQ(children(gc->underEffectLayer), 1);
    ASSERT_EQ(children(b), 1);
    // One step is needed to put the flare in place before its position is read.
    run(b, kDt);
    EXPECT_EQ(static_cast<Renderable*>(static_cast<QelBase*>(b->firstChild))->position, D3DXVECTOR3(0, 58, 0));
}

TEST_F(BugleTest, ArmouredEnemiesRicochetAtMostEveryHalfSecond) {
    Bugle* b = bugle(D3DXVECTOR3(0, 0, 0), 5, 5, 1);
    EggShip* s = spawn<EggShip>([](EggShip& e) { e.construct(); });
    // Each enemy is paired with the address of its own last ricochet time, so one loop can check
    // both types.
    const std::vector<std::pair<Enemy*, double*>> armoured = {{b, &b->lastRicochetTime},
                                                              {s, &s->lastRicochetTime}};
    for (const auto& entry : armoured) {
        Enemy* const enemy = entry.first;
        double* const lastTime = entry.second;
        // Moves well past the half second, so that silence in the next checks is due to the role
        // or the lethal flag, not the throttle.
        advanceClock(10);
        enemy->onHit(enemy->position, false);
        EXPECT_EQ(*lastTime, 0) << "silent on the server";
        asClient([&] {
            enemy->onHit(enemy->position, true);
            EXPECT_EQ(*lastTime, 0) << "none for the lethal hit";
            enemy->onHit(enemy->position, false);
            const double first = *lastTime;
            EXPECT_GT(first, 0);
            advanceClock(0.3);
            enemy->onHit(enemy->position, false);
            EXPECT_EQ(*lastTime, first);
            // 0.6 seconds after the first ricochet in all; the throttled hit at 0.3 did not
            // restart the wait.
            advanceClock(0.3);
            enemy->onHit(enemy->position, false);
            EXPECT_GT(*lastTime, first);
        });
    }
}

} // namespace
} // namespace test
