// The cutscene props: the ship's frame by heading and its eased engine, comets
// leaving the view, the two-picture sign, the egg's wobble and the beam's shape.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "cutscenes/CutsceneFixture.h"
#include "engine/core/Qel.h"
#include "engine/media/Texture.h"
#include "game/cutscenes/CutsceneProps.h"
#include "game/menus/WidgetResources.h"
#include "game/objects/Exhaust.h"
#include "game/objects/TaperQuad.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

struct FrameCase {
    float heading;
    int frames;
    int frame;
    bool mirrored;
};

class ShipFrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(ShipFrameTest, HalfATurnOfFramesAndTheOtherHalfMirrored) {
    const FrameCase c = GetParam();
    bool mirrored = !c.mirrored;
    EXPECT_EQ(PropSpaceship::frameForHeading(c.heading, c.frames, mirrored), c.frame);
    EXPECT_EQ(mirrored, c.mirrored);
}

INSTANTIATE_TEST_SUITE_P(
    Headings, ShipFrameTest,
    ::testing::Values(FrameCase{0.0f, 9, 4, false},         // facing right: the middle frame
                      FrameCase{kPi, 9, 4, true},           // facing left: the same, mirrored
                      FrameCase{0.0f, 8, 3, false},         // even counts: the frames beside the middle
                      FrameCase{kPi, 8, 4, true},
                      FrameCase{1.52f * kPi, 9, 0, true},   // nose down
                      FrameCase{0.51f * kPi, 9, 8, true})); // nose up

TEST(ShipFrame, AHeadingATurnEarlierShowsTheSameFrame) {
    for (float heading : {0.1f, 0.3f * kPi, 0.9f * kPi, 1.4f * kPi, 1.6f * kPi}) {
        bool a = false, b = true;
        EXPECT_EQ(PropSpaceship::frameForHeading(heading - 2.0f * kPi, 9, a),
                  PropSpaceship::frameForHeading(heading, 9, b));
        EXPECT_EQ(a, b);
    }
}

class PropsTest : public test::CutsceneFixture {};

TEST_F(PropsTest, TheShipsEngineReachesANewTargetInAQuarterSecondAndTheExhaustFollows) {
    PropSpaceship ship;
    ship.position = D3DXVECTOR3(100, 50, 0);
    ship.heading = -0.5f * kPi;
    ship.setScaleXY(0.5f);
    EXPECT_EQ(ship.enginePower.value, 1.0f);
    ship.enginePower.setTarget(0.25f, 0.0f);
    for (int i = 0; i < 8; ++i)
        ship.tick(0, kFrame);
    EXPECT_GT(ship.enginePower.value, 0.25f);
    for (int i = 0; i < 8; ++i)
        ship.tick(0, kFrame);
    EXPECT_FLOAT_EQ(ship.enginePower.value, 0.25f);

    EXPECT_NEAR(ship.heading, 1.5f * kPi, 1e-5); // wrapped into one turn
    EXPECT_NEAR(ship.exhaust->position.x, 100.0f, 1e-3);
    EXPECT_NEAR(ship.exhaust->position.y, 50.0f + 6.0f, 1e-3); // 12 s behind the nose, which points down
    EXPECT_NEAR(ship.exhaust->rotation.z, 1.5f * kPi, 1e-5);
    bool mirrored = false;
    const int down = PropSpaceship::frameForHeading(1.5f * kPi, 9, mirrored);
    EXPECT_EQ(ship.ship.pSkin, findTexture("spaceship360")->skins[size_t(down)]);
    EXPECT_EQ(ship.ship.scale.x, mirrored ? -0.5f : 0.5f);
}

TEST_F(PropsTest, ACometLeavingOnTheSideItHeadsForDeletesItselfOnceItsTailIsOutOfView) {
    ContextCutscene scene;
    qel->currentContext = &scene;
    struct Case {
        float heading;
        bool dies;
    };
    for (Case c : {Case{0.0f, true}, Case{kPi, false}}) {
        PropComet comet(D3DXVECTOR3(2000, 0, 0), c.heading, 100.0f);
        comet.tick(0, kFrame);
        EXPECT_FALSE(comet.bDead) << "the tail has not been drawn yet";
        comet.render();
        EXPECT_FALSE(comet.tail.bVisible);
        comet.tick(0, kFrame);
        EXPECT_EQ(bool(comet.bDead), c.dies) << c.heading;
    }
    qel->currentContext = nullptr;
}

TEST_F(PropsTest, TheCometsTailTrailsAheadAlongItsHeadingScaledWithTheComet) {
    PropComet comet(D3DXVECTOR3(0, 0, 0), 0.0f, 600.0f);
    comet.setScaleXY(0.5f);
    comet.tick(0, 0.5);
    EXPECT_NEAR(comet.position.x, 300.0f, 1e-3);
    EXPECT_NEAR(comet.tail.position.x, 300.0f + 60.0f * 1.3f, 1e-3);
    EXPECT_NEAR(comet.tail.scale.y, 1.3f, 1e-5);
    EXPECT_GE(comet.tail.scale.x, 1.3f * 0.9f - 1e-5);
    EXPECT_LE(comet.tail.scale.x, 1.3f * 1.1f + 1e-5);
}

TEST_F(PropsTest, TheBurgerSignChangesPictureEveryTwoSeconds) {
    PropSpaceBurger sign;
    for (double t : {0.0, 1.9, 2.1, 4.5}) {
        sign.tick(t, kFrame);
        const bool secondShown = int(t / 2) % 2 == 0;
        EXPECT_EQ(sign.sprite1.bHidden, !secondShown) << t;
        EXPECT_EQ(sign.sprite0.bHidden, secondShown) << t;
    }
}

TEST_F(PropsTest, TheEggWobblesItsWhiteMoreThanItsYolkAndCalmsDown) {
    PropYolk egg;
    egg.wobble = 1.0f;
    egg.tick(0.0, 0.0); // cos(16 t) = 1
    EXPECT_NEAR(egg.scale.x, 0.5f * 1.15f, 1e-5);
    EXPECT_NEAR(egg.scale.y, 0.5f / 1.15f, 1e-5);
    EXPECT_NEAR(egg.yolk.scale.x, 0.5f * 1.07f, 1e-5);
    for (int i = 0; i < 4 * 64; ++i)
        egg.tick(0.0, kFrame);
    EXPECT_EQ(egg.wobble, 0.0f);
    EXPECT_NEAR(egg.scale.x, 0.5f, 1e-6);
}

TEST_F(PropsTest, TheBeamTapersFromItsStartToItsEndBetweenTwoPoints) {
    PropYolkBeam beam;
    beam.width = 2.0f;
    beam.setEnds(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 100, 0));
    EXPECT_EQ(beam.position, D3DXVECTOR3(0, 50, 0));
    EXPECT_NEAR(beam.rotation.z, 0.5f * kPi, 1e-6);
    const Vertex* v = beam.mesh->vbuffer.pVertices;
    const int last = 2 * (beam.mesh->segments - 1);
    EXPECT_NEAR(v[0].x, 50.0f, 1e-4);     // the far end, toward `to`
    EXPECT_NEAR(v[0].y, 32.0f, 1e-4);     // 64 wide
    EXPECT_NEAR(v[last].x, -50.0f, 1e-4); // the start
    EXPECT_NEAR(v[last].y, 16.0f, 1e-4);  // 32 wide
    EXPECT_EQ(beam.flareFrom->position, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(beam.flareTo->position, D3DXVECTOR3(0, 100, 0));
    beam.tick(0, 0.5);
    EXPECT_NEAR(beam.textureOffset, 128.0f, 1e-4);
    EXPECT_NEAR(v[0].y, 32.0f, 1e-4); // rebuilt with the same shape
}

TEST_F(PropsTest, TheBossBobsAndSquashesAroundItsBase) {
    PropIntroBoss boss;
    boss.basePosition = D3DXVECTOR3(10, 20, 0);
    boss.baseScale = 2.0f;
    boss.phase = 0.75f;
    boss.tick(0, 0.25); // phase 0: cos 1
    EXPECT_NEAR(boss.position.y, 16.0f, 1e-4);
    EXPECT_NEAR(boss.scale.x, 2.0f * (1.0f + 1.0f / 32.0f), 1e-5);
    EXPECT_NEAR(boss.scale.y, 2.0f / (1.0f + 1.0f / 32.0f), 1e-5);
    EXPECT_EQ(boss.wings.pSkin, findTexture("chickenWings")->skins[0]);
}

TEST_F(PropsTest, TheAnimatedPropsStepThroughTheirFrames) {
    PropFlyingSaucer saucer; // 6 frames, twice a second
    saucer.phase = 0.0f;
    saucer.tick(0, 0.25);
    EXPECT_EQ(saucer.pSkin, findTexture("flyingSaucer")->skins[2]);

    PropFryingPan pan; // 5 frames, there and back once a second
    pan.phase = 0.0f;
    pan.tick(0, 0.25);
    EXPECT_EQ(pan.pSkin, findTexture("fryingPan")->skins[2]);
    pan.tick(0, 0.25);
    EXPECT_EQ(pan.pSkin, findTexture("fryingPan")->skins[4]);
    pan.tick(0, 0.25);
    EXPECT_EQ(pan.pSkin, findTexture("fryingPan")->skins[2]);

    PropAsteroidLava rock(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(10, -20, 0));
    rock.tick(0, 0.5);
    EXPECT_EQ(rock.position, D3DXVECTOR3(5, -10, 0));
    EXPECT_GE(rock.frameRate, 0.5f);
    EXPECT_LT(rock.frameRate, 1.0f);
}

TEST_F(PropsTest, TheYolkStarsOverlaySlidesAndTintsToMagenta) {
    PropIntroYolkStar star(1);
    EXPECT_EQ(star.stageSprite.pSkin, findTexture("introYolkStar")->skins[3]);
    star.tick(0, 0);
    EXPECT_EQ(star.overlay.position, D3DXVECTOR3(46, 24, 0));
    EXPECT_EQ(star.overlay.color, UColor(0xFFFFFFFF));
    star.overlayOffset.setTarget(D3DXVECTOR3(0, 0, 0));
    star.overlayTint.setTarget(1.0f, 0.0f);
    for (int i = 0; i < 2 * 64; ++i)
        star.tick(0, kFrame);
    EXPECT_EQ(star.overlay.position, D3DXVECTOR3(0, 0, 0)); // in half a second
    EXPECT_EQ(star.overlay.color, UColor(0xFFFF00FF));     // in two
}

} // namespace
