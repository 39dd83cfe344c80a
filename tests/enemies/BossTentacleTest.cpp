// The tentacles of the UFO bosses: reaching for a target at the converge rate, the
// shot each gun kind fires from its muzzle, hits that never hurt them, and the
// detail setting's strip and spray.
#include <functional>

#include "enemies/UfoYolkFixture.h"
#include "game/objects/ParticleBurst.h"
#include "game/objects/StripSkin.h"

namespace test {
namespace {

// Builds single tentacle guns at the origin and checks how they bend toward a target, what they
// fire and what the detail setting changes. A gun gets a first step from run, then converge sets a
// new bend target that later steps approach over a time of one over the rate. Firing is tested
// separately by calling sendFire with a given place and angle, without any bending. Loops over
// several guns mark the old one dead before the next is made.
class BossTentacleTest : public UfoYolkBench {
public:
    // A gun of kind T on its own at the centre, resting along +x.
    template <class T>
    T* gun(float rest = 0, bool bLong = false) {
        return spawn<T>([&](T& t) { t.construct(D3DXVECTOR3(0, 0, 0), rest, bLong); });
    }
};

// The target straight above a gun resting along +x asks for a bend of pi/2. A rate of 3 gets there
// in 1/3 s, a rate of 0.25 in 4 s.
TEST_F(BossTentacleTest, ConvergeTakesOneOverTheRate) {
    struct Case {
        float rate;
        double seconds;
    };
    for (const Case& c : {Case{3.0f, 1.0 / 3}, Case{1.0f, 1.0}, Case{0.25f, 4.0}}) {
        SCOPED_TRACE(c.rate);
        TentacleLaserGun* arm = gun<TentacleLaserGun>();
        run(arm, kDt);
        arm->converge(D3DXVECTOR3(0, 100, 0), c.rate);
        EXPECT_FLOAT_EQ(arm->bendValue.target, kPi / 2);
        // Halfway in time is halfway along the ease-in-out curve.
        run(arm, c.seconds / 2);
        EXPECT_NEAR(arm->bendValue.value, kPi / 4, 0.05);
        // The extra step carries the run past the end of the curve, whatever rounding the number
        // of steps brings.
        run(arm, c.seconds / 2 + kDt);
        EXPECT_NEAR(arm->bendValue.value, kPi / 2, 1e-4);
        // The gun keeps facing the target from where it sits.
        const float aim = std::atan2(100 - arm->position.y, -arm->position.x);
        // The angle is taken from the gun's present place, not from the root, as the gun moves
        // while the arm bends.
        EXPECT_NEAR(arm->aimAngle.value, aim, 2e-2);
        arm->bDead = true;
    }
}

TEST_F(BossTentacleTest, TargetOppositeTheRestBendsByPi) {
    TentacleBeamGun* arm = gun<TentacleBeamGun>(0, true);
    run(arm, kDt);
    arm->converge(D3DXVECTOR3(-100, 0, 0), 1.0f);
    // A half turn either way reaches the same direction, so the sign is left open.
    EXPECT_NEAR(std::fabs(arm->bendValue.target), kPi, 1e-3);
}

TEST_F(BossTentacleTest, ASecondConvergeRestartsFromWhereTheFirstGot) {
    TentacleLaserGun* arm = gun<TentacleLaserGun>();
    run(arm, kDt);
    arm->converge(D3DXVECTOR3(0, 100, 0), 1.0f);
    run(arm, 0.5);
    const float midway = arm->bendValue.value;
    // Makes sure the first bend is well under way; at 0 the checks below could not tell a restart
    // from a reset.
    ASSERT_GT(midway, 0.1f);
    arm->converge(D3DXVECTOR3(0, -100, 0), 2.0f);
    // The bend must not jump when a new target comes: it goes on from the value reached, while the
    // new target is still measured from the rest direction.
    EXPECT_FLOAT_EQ(arm->bendValue.value, midway);
    EXPECT_FLOAT_EQ(arm->bendValue.start, midway);
    EXPECT_FLOAT_EQ(arm->bendValue.target, -kPi / 2);
}

TEST_F(BossTentacleTest, EachGunFiresItsShotFromItsMuzzle) {
    struct Case {
        const char* shot;
        // How far the muzzle lies from the firing point along the aim. With 75 and a point at x =
        // 10 the shot starts at x = 85.
        float k;
        std::function<Tentacle*(BossTentacleTest&)> make;
    };
    const Case cases[] = {
        {"BulletThickLaser", 75, [](BossTentacleTest& t) -> Tentacle* { return t.gun<TentacleLaserGun>(); }},
        {"BulletTaperBeamRed", 84, [](BossTentacleTest& t) -> Tentacle* { return t.gun<TentacleBeamGun>(); }},
        {"Egg", 20, [](BossTentacleTest& t) -> Tentacle* { return t.gun<TentacleEggGun>(); }},
        {"BulletPurpleBolt", 60, [](BossTentacleTest& t) -> Tentacle* { return t.gun<TentacleBoltGun>(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        // Leaves the layer empty, so that the first child read below is this gun's shot.
        gc->enemyShotLayer->rpc_destroyChildren();
        Tentacle* arm = c.make(*this);
        arm->sendFire(D3DXVECTOR3(10, 20, 0), 0);
        ASSERT_EQ(children(gc->enemyShotLayer), 1);
        auto* shot = static_cast<GameObject*>(gc->enemyShotLayer->firstChild);
        EXPECT_EQ(shot->getClass()->className, c.shot);
        // The beam's k is not compared with its position, unlike those of the other three shots.
        if (std::string(c.shot) != "BulletTaperBeamRed") {
            EXPECT_NEAR(shot->position.x, 10 + c.k, 1e-3);
            EXPECT_NEAR(shot->position.y, 20, 1e-3);
        }
        arm->bDead = true;
    }
}

TEST_F(BossTentacleTest, HitsNeverHurtATentacle) {
    TentacleEggGun* arm = gun<TentacleEggGun>();
    run(arm, kDt);
    const int32_t killed = gc->waveStats.getEnemiesKilled();
    EXPECT_EQ(kill(arm, addPlayer()), 0);
    // Health is 0 throughout for a tentacle, so it must not be read as a sign of death.
    EXPECT_EQ(arm->health, 0);
    EXPECT_FALSE(arm->bDead);
    EXPECT_EQ(gc->waveStats.getEnemiesKilled(), killed);
}

TEST_F(BossTentacleTest, DetailSetsTheStripAndTheLaserSpray) {
    struct Case {
        int32_t detail;
        int32_t segments;
        int32_t sprays;
    };
    for (const Case& c : {Case{0, 8, 0}, Case{1, 16, 1}}) {
        SCOPED_TRACE(c.detail);
        // Set before the gun is made, as the strip's segment count is checked straight after
        // construction.
        global->settings->detail = c.detail;
        TentacleLaserGun* arm = gun<TentacleLaserGun>();
        auto* strip = dynamic_cast<StripSkin*>(arm->tentacleBody.pSkin);
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->segments, c.segments);
        gc->overEffectLayer->rpc_destroyChildren();
        // The spray is an effect for clients, so the shot is fired in that role; at detail 0 it is
        // left out even there.
        asClient([&] { arm->sendFire(D3DXVECTOR3(0, 0, 0), 0); });
        EXPECT_EQ(int32_t(inLayer<ParticleSpray>(gc->overEffectLayer).size()), c.sprays);
        arm->bDead = true;
    }
}

TEST_F(BossTentacleTest, TheGunSitsNearTheStripEndTurnedToItsAim) {
    TentacleBoltGun* arm = gun<TentacleBoltGun>(0, false);
    run(arm, kDt);
    // A flat strip along +x of the 16-unit test frame: 16 - 10 from the root.
    EXPECT_NEAR(arm->position.x, 6, 1e-3);
    EXPECT_NEAR(arm->position.y, 0, 1e-3);
    // The target lies straight above the gun's resting place. The gun shifts as the arm bends, so
    // the final aim is only required to be above 1 radian.
    arm->converge(D3DXVECTOR3(6, 100, 0), 1.0f);
    run(arm, 1.0 + kDt);
    EXPECT_NEAR(arm->rotation.z, arm->aimAngle.value, 1e-6);
    EXPECT_GT(arm->aimAngle.value, 1.0f);
}

} // namespace
} // namespace test
