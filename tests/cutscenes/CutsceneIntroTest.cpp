// The introduction's cutscenes at the moments their scripts pin down: the eggs in
// flight and their splash, the hero and the sign of the Yolk-Star scene, the boss
// growing on its way, the frying pan and the push back, the ladder across the galaxy,
// the throw out of the black hole, and which music each leaves playing.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "cutscenes/StoryFixture.h"
#include "engine/media/Interpolated.h"
#include "game/cutscenes/CutsceneIntro.h"
#include "game/cutscenes/CutsceneProps.h"
#include "game/objects/BlackHole.h"
#include "game/objects/Splat.h"

namespace {

// Enters each introduction cutscene, steps it in tenths of a second to moments inside or just
// around its scripted events, and compares sprites, child lists and the current music with
// expected values. The cutscenes set their prop pointers to null when a prop leaves, so a test
// asserts a pointer before following it and copies what it needs from a prop that is about to go.
// Expected angles pass through wrapAngle, because the ship keeps its heading wrapped.
constexpr float kPi = std::numbers::pi_v<float>;
constexpr double kTenth = 0.1;

class CutsceneIntroTest : public test::StoryFixture {
protected:
    void expectAt(const Renderable* sprite, float x, float y, float tolerance = 0.01f) {
        EXPECT_NEAR(sprite->position.x, x, tolerance);
        EXPECT_NEAR(sprite->position.y, y, tolerance);
    }
    // The cast is unchecked: it is valid only while the hero is set and really is a PropSpaceship.
    // The sixth cutscene has no hero at first, so its test asserts him before calling this.
    static PropSpaceship* ship(ContextCutscene* cutscene) {
        return static_cast<PropSpaceship*>(cutscene->hero);
    }
};

TEST_F(CutsceneIntroTest, EggsFlyInAndTheSecondSplashesWhereItWasLastPlaced) {
    CutsceneIntro2 intro;
    intro.onEnter(true);
    runTo(&intro, 17.6, kTenth);
    ASSERT_NE(intro.egg1, nullptr);
    ASSERT_NE(intro.egg2, nullptr);
    expectAt(intro.egg1, -400, 225, 0.05f);
    EXPECT_NEAR(intro.egg1->scale.x, 0.125f, 1e-3f);
    expectAt(intro.egg2, -200, 150, 0.05f);
    EXPECT_NEAR(intro.egg2->scale.y, 0.25f, 1e-3f);

    runTo(&intro, 20.0, kTenth);
    // Copied now because egg2 is null by 20.2 s. The splat is later compared without tolerance, so
    // the egg must not move between this frame and its splash.
    const D3DXVECTOR3 last = intro.egg2->position;
    runTo(&intro, 20.2, kTenth);
    EXPECT_EQ(intro.egg1, nullptr);
    EXPECT_EQ(intro.egg2, nullptr);
    const auto splats = childrenOf<Splat>(intro.sceneNode);
    ASSERT_EQ(splats.size(), 1u);
    EXPECT_EQ(splats[0]->position, last);
    EXPECT_FLOAT_EQ(splats[0]->scale.x, 1.25f);
}

TEST_F(CutsceneIntroTest, HeroWaitsAtTheSunThenFliesLeftPastTheBobbingSign) {
    CutsceneIntro3 intro;
    intro.onEnter(true);
    runTo(&intro, 0.5, kTenth);
    expectAt(intro.hero, 0, 0);
    EXPECT_FLOAT_EQ(ship(&intro)->heading, kPi);

    runTo(&intro, 2.0, kTenth);
    expectAt(intro.hero, -205.03f, 70, 0.05f);
    // The sign bobs by 4 units with the cosine of the clock: at 2 s that is 4 * -0.416, which puts
    // it at about y = -151.66.
    expectAt(intro.sign, -1640, -150 + 4 * std::cos(2.0f), 0.05f);

    runTo(&intro, 40.0, kTenth);
    ASSERT_NE(intro.boss, nullptr);
    EXPECT_NEAR(intro.boss->baseScale, 0.724375f, 1e-3f);
    EXPECT_NEAR(intro.boss->rotation.z, -kPi / 8, 1e-6f);
}

TEST_F(CutsceneIntroTest, NeedleScratchSilencesTheIntroMusicUntilTheYolkTheme) {
    // The theme is set beforehand because the cutscene brings none of its own; otherwise the
    // silence found at 5 s would prove nothing.
    qel->audio->setMusic(music("musicTheme"));
    CutsceneIntro3 intro;
    intro.onEnter(true);
    EXPECT_EQ(qel->audio->currentMusic, music("musicTheme")); // no music of its own
    runTo(&intro, 3.9, kTenth);
    EXPECT_EQ(qel->audio->currentMusic, music("musicTheme"));
    runTo(&intro, 5.0, kTenth);
    EXPECT_EQ(qel->audio->currentMusic, nullptr);
    runTo(&intro, 10.1, kTenth);
    EXPECT_EQ(qel->audio->currentMusic, music("musicYolk"));
}

TEST_F(CutsceneIntroTest, FryingPanOpensThenTheBeamPushesTheHeroIntoTheBlackHole) {
    CutsceneIntro4 intro;
    intro.onEnter(true);
    EXPECT_EQ(qel->audio->currentMusic, music("musicYolk"));
    runTo(&intro, 21.5, kTenth);
    ASSERT_NE(intro.fryingPan, nullptr);
    // The pan hangs 48 units to the left of the hero here. The gap closes while both are pushed
    // right: 42.6 units at 27 s and 15 at 32 s.
    EXPECT_NEAR(intro.hero->position.x - intro.fryingPan->position.x, 48, 0.05f);
    EXPECT_NEAR(intro.fryingPan->scale.x, 0.4f, 1e-3f);
    EXPECT_EQ(intro.bigBeam, nullptr);

    runTo(&intro, 27.0, kTenth);
    ASSERT_NE(intro.bigBeam, nullptr);
    EXPECT_FLOAT_EQ(intro.bigBeam->width, 2.0f);
    expectAt(intro.hero, 258.32f, 70, 0.05f);
    expectAt(intro.fryingPan, 215.72f, 70, 0.05f);

    runTo(&intro, 32.0, kTenth);
    expectAt(intro.hero, 616, 70, 0.05f);
    expectAt(intro.fryingPan, 601, 70, 0.05f);
    // The hole is drawn under the hero.
    const auto holes = childrenOf<BlackHole>(intro.sceneNode);
    ASSERT_EQ(holes.size(), 1u);
    // Checked through the sibling list: the hole must be linked directly before the hero, so
    // anything inserted between the two fails this as well.
    EXPECT_EQ(holes[0]->next, intro.hero);

    runTo(&intro, 38.0, kTenth);
    EXPECT_EQ(intro.fryingPan, nullptr);
    EXPECT_EQ(intro.bigBeam, nullptr);
    // Spin and shrinking share the fraction 0.7 / 3, about 0.233. The heading gains 7 * 0.233 =
    // 1.633 pi on top of pi, which wraps to 0.633 pi, while the scale falls to 0.767.
    EXPECT_NEAR(ship(&intro)->heading, wrapAngle(kPi + 7 * kPi * 0.7f / 3), 1e-3f);
    EXPECT_NEAR(intro.hero->scale.x, 1 - 0.7f / 3, 1e-3f);
}

TEST_F(CutsceneIntroTest, HeroIsFlungAlongTheRouteAndTheLadderGrowsBehindHim) {
    CutsceneIntro5 intro;
    intro.onEnter(true);
    EXPECT_EQ(qel->audio->currentMusic, music("musicTheme"));
    D3DXVECTOR3 solarSystem, halfway;
    // The route is flown backwards: the hero is at its far end, fraction 1, at 2 s and has come
    // back to fraction 0.5 by 8 s.
    intro.route.evaluateAtFraction(solarSystem, 1.0f);
    intro.route.evaluateAtFraction(halfway, 0.5f);

    runTo(&intro, 2.0, kTenth);
    expectAt(intro.hero, solarSystem.x, solarSystem.y, 0.05f);
    EXPECT_NEAR(intro.hero->scale.x, 0.25f, 1e-4f);
    runTo(&intro, 8.0, kTenth);
    expectAt(intro.hero, halfway.x, halfway.y, 0.5f);
    EXPECT_NEAR(intro.hero->scale.x, 1.0f, 1e-3f);

    runTo(&intro, 17.5, kTenth);
    D3DXVECTOR3 head;
    // Here evaluate takes a distance, not a fraction. The head is half-way along a path shortened
    // by 32 units, so on a path of 1000 it would be at 484.
    intro.ladderPath.evaluate(head, (intro.ladderPath.totalLength - 32) / 2);
    expectAt(intro.ladderHead, head.x, head.y, 0.5f);
}

TEST_F(CutsceneIntroTest, HeroIsThrownOutOfTheBlackHoleSpinning) {
    CutsceneIntro6 intro;
    intro.onEnter(true);
    runTo(&intro, 5.9, kTenth);
    EXPECT_EQ(intro.hero, nullptr); // a skip now never shows him
    ASSERT_NE(intro.blackHole, nullptr);

    runTo(&intro, 8.5, kTenth);
    ASSERT_NE(intro.hero, nullptr);
    expectAt(intro.hero, 600, 0, 0.05f);
    EXPECT_NEAR(intro.hero->scale.x, 0.75f, 1e-3f);
    // Five pi is two and a half turns, so the wrapped heading ends up half a turn from zero.
    EXPECT_NEAR(ship(&intro)->heading, wrapAngle(-5 * kPi), 1e-3f);

    runTo(&intro, 11.5, kTenth);
    EXPECT_EQ(intro.blackHole, nullptr);
    // The null pointer alone would not show that the hole has left the scene, so the children are
    // searched too.
    EXPECT_TRUE(childrenOf<BlackHole>(intro.sceneNode).empty());
}

} // namespace
