// Yolk ray-guns: immune to every shot, the start inside the stretch, the bobbing, the
// double-speed moves, and the cycle of move, charge, fire and rest with its first beam
// no earlier than 8 s.
#include "enemies/OtherEnemiesFixture.h"
#include "engine/core/QelBaseRpc.h"
#include "game/enemies/YolkRaygun.h"
#include "game/objects/Mover.h"
#include "game/players/BulletEnemy.h"

namespace test {
namespace {

// A gun is spawned with the left and right ends of its stretch, picks a random start between them,
// and then runs its own state cycle as `run` ticks it. Tests that need a known place give both
// ends the same value, which also leaves its moves without length. Shots are timed by watching the
// enemy-shot layer grow after each tick.
class YolkRaygunTest : public OtherEnemiesBench {
protected:
    YolkRaygun* gun(float xmin, float xmax) {
        return spawn<YolkRaygun>([&](YolkRaygun& g) { g.construct(xmin, xmax); });
    }
};

TEST_F(YolkRaygunTest, ShotsNeverHarmIt) {
    PlayerInfo* player = addPlayer();
    YolkRaygun* g = gun(-100, 100);
    // Zero health is its normal state and does not mean dead: a hit of a million returns 0, and
    // neither score nor damage statistics move.
    EXPECT_EQ(g->health, 0);
    EXPECT_EQ(kill(g, player), 0);
    EXPECT_FALSE(g->bDead);
    EXPECT_EQ(player->_score, 0);
    EXPECT_EQ(gc->waveStats.getDamageDealt(), 0);
}

TEST_F(YolkRaygunTest, StartsInsideItsStretchBarrelDown) {
    // Start and first wait are random, so several guns are tried against the bounds.
    for (int i = 0; i < 8; ++i) {
        YolkRaygun* g = gun(-200, -50);
        EXPECT_FLOAT_EQ(g->rotation.z, 3 * kPi / 2);
        const MotionSequencer* m = g->motionSequencer;
        EXPECT_GE(m->relOutputPos.x, -200);
        EXPECT_LE(m->relOutputPos.x, -50);
        EXPECT_EQ(m->relOutputPos.y, 150);
        EXPECT_EQ(m->groupAlpha, 1.0f);
        EXPECT_EQ(g->stateBase.stateGoto, YolkRaygun::STATE_MOVE);
        EXPECT_GE(g->stateBase.stateLeft, 7.0);
        EXPECT_LE(g->stateBase.stateLeft, 8.0);
        // The area lies along the barrel, 48 below the centre.
        run(g, kDt);
        EXPECT_NEAR(areaOf(g)->position.x, g->position.x, 1e-3);
        EXPECT_NEAR(areaOf(g)->position.y, g->position.y - 48, 1e-3);
    }
}

TEST_F(YolkRaygunTest, BobsWithItsHorizontalPosition) {
    const struct {
        float x;
        float dy;
    } cases[] = {{0, -110}, {500, 0}, {-500, 0}, {250, -110 * 0.70710678f}};
    // The dip follows 110 * cos(pi * x / 1000): full at the middle, none at 500 on either side,
    // and at 250 about 77.8, which takes 150 down to 72.2.
    for (const auto& c : cases) {
        const D3DXVECTOR3 p = YolkRaygun::bobbed(D3DXVECTOR3(c.x, 150, 0));
        EXPECT_EQ(p.x, c.x);
        EXPECT_NEAR(p.y, 150 + c.dy, 1e-3) << c.x;
    }
}

TEST_F(YolkRaygunTest, MovesAtTwiceTheMoversRate) {
    YolkRaygun* g = gun(0, 0);
    g->motionSequencer->setRelOutput(D3DXVECTOR3(-150, 150, 0), 0, 1.0f);
    auto* mover = new MoveToMover;
    role->registerObject(mover);
    // The way is 300 units at a rate of 150, which would take 2 s; the gun must cover it in 1 s.
    mover->setup(150, false, D3DXVECTOR3(150, 150, 0));
    g->motionSequencer->rpc_addChild(mover);
    run(g, 2.0, [&] {
        // The sequencer drops the mover once it has finished, so an empty one marks the arrival.
        // Ending the loop there leaves that time in `clock`.
        if (!g->motionSequencer->firstChild) g->bDead = true; // stops the loop
    });
    EXPECT_NEAR(clock, 1.0, 3 * kDt);
}

TEST_F(YolkRaygunTest, CyclesMoveChargeFireRest) {
    YolkRaygun* g = gun(100, 100);
    std::vector<double> beams;
    size_t seen = 0;
    run(g, 14.0, [&] {
        for (; seen < size_t(children(gc->enemyShotLayer)); ++seen) beams.push_back(clock);
    });
    ASSERT_GE(beams.size(), 2u);
    // The first wait of 7 to 8 s plus a charge of 1 s puts the first beam between 8 and 9 s. A
    // second one follows by 11.5 s at the latest, inside the 14 s run.
    EXPECT_GE(beams[0], 8.0);
    EXPECT_LE(beams[0], 9.0 + 3 * kDt);
    // Rest 1.5 s, a move of no length, charge 1.0 s.
    EXPECT_NEAR(beams[1] - beams[0], 2.5, 4 * kDt);
    for (BulletTaperBeamYolk* beam : inLayer<BulletTaperBeamYolk>(gc->enemyShotLayer)) {
        EXPECT_EQ(beam->enemyOwner.target, g);
        // The gun stays at x = 100, so its height now is also its height when it fired. It is
        // rounded to a 16-bit float first, as the beam's position is, and the beam starts 120
        // below.
        EXPECT_NEAR(beam->position.y, f16(g->position.y) - 120, 0.25f);
        EXPECT_NEAR(beam->heading, 3 * kPi / 2, 1e-5);
        EXPECT_NEAR(beam->spread, kPi / 16, 1e-5);
        EXPECT_EQ(beam->timeFactor, 0.75);
    }
}

} // namespace
} // namespace test
