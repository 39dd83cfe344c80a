// The interludes: the first frame's start, the meteor's break into three fragments,
// the shower's 75 meteors from small and slow to large and fast, and the nap's path
// with its sway and its end above the view.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "cutscenes/StoryFixture.h"
#include "engine/core/CRandom.h"
#include "game/cutscenes/CutsceneInterludes.h"
#include "game/cutscenes/CutsceneProps.h"
#include "game/objects/ParticleBurst.h"

namespace {

// Steps the meteor and nap cutscenes to chosen clock times and compares the hero, the props and
// the particle objects with positions and angles worked out beforehand. Within a test the runTo
// calls carry on with the same cutscene, so their times rise. The shower is launched directly
// instead, with no frame played, so its rocks are examined just as they were created.
constexpr float kPi = std::numbers::pi_v<float>;

using CutsceneInterludesTest = test::StoryFixture;

TEST_F(CutsceneInterludesTest, FirstFrameStartsTheCameraAndTheFlight) {
    CutsceneMeteors meteors;
    runTo(&meteors, 1.0 / 64);
    EXPECT_NE(meteors.blenderCamera()->firstChild, nullptr);
    // The window admits the start at -800, with 0.01 for rounding, and less than one unit of
    // flight in the first 1/64 s.
    EXPECT_LT(meteors.hero->position.x, -799);
    EXPECT_GT(meteors.hero->position.x, -800.01f);
}

TEST_F(CutsceneInterludesTest, MeteorBreaksIntoThreeFragmentsBesideTheHero) {
    CutsceneMeteors meteors;
    runTo(&meteors, 8.0, 0.1);
    ASSERT_NE(meteors.meteor, nullptr);
    EXPECT_NEAR(meteors.meteor->position.x, 3200, 25);
    EXPECT_NEAR(meteors.meteor->position.y, 0, 40);
    runTo(&meteors, 8.1, 0.1);
    EXPECT_EQ(meteors.meteor, nullptr);
    const auto rocks = childrenOf<PropAsteroidLava>(meteors.sceneNode);
    std::vector<PropAsteroidLava*> fragments;
    // Rocks marked bDead may still hang in the scene node, so the plain child count could exceed
    // the three fragments.
    for (PropAsteroidLava* rock : rocks)
        if (!rock->bDead)
            fragments.push_back(rock);
    ASSERT_EQ(fragments.size(), 3u);
    // In degrees these are 202.5, 247.5 and 292.5, and they pair with the scales by creation
    // order. Each fragment flies along its own rotation at speed 100, so the first has a velocity
    // of about (-92.4, -38.3).
    const float angles[] = {9 * kPi / 8, 11 * kPi / 8, 13 * kPi / 8};
    const float scales[] = {0.35f, 0.55f, 0.30f};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(fragments[i]->rotation.z, angles[i]);
        EXPECT_FLOAT_EQ(fragments[i]->scale.x, scales[i]);
        EXPECT_NEAR(fragments[i]->velocity.x, 100 * std::cos(angles[i]), 1e-3f);
        EXPECT_NEAR(fragments[i]->velocity.y, 100 * std::sin(angles[i]), 1e-3f);
    }
    EXPECT_EQ(childrenOf<ExplosionBurst>(meteors.sceneNode).size(), 1u);
}

TEST_F(CutsceneInterludesTest, ShowerHolds75MeteorsFromSmallAndSlowToLargeAndFast) {
    qelSrand(7);
    CutsceneMeteors meteors;
    meteors.launchShower();
    const auto rocks = childrenOf<PropAsteroidLava>(meteors.sceneNode);
    ASSERT_EQ(rocks.size(), size_t(CutsceneMeteors::kShowerSize));
    EXPECT_FLOAT_EQ(rocks[0]->scale.x, 0.25f);
    EXPECT_FLOAT_EQ(rocks[0]->velocity.x, -100);
    // The growth factor i / 50 reaches 1 at rock 50, so the last 25 rocks share the final size and
    // speed.
    for (size_t i = 50; i < rocks.size(); ++i) {
        EXPECT_FLOAT_EQ(rocks[i]->scale.x, 1.5f);
        EXPECT_FLOAT_EQ(rocks[i]->velocity.x, -300);
    }
    for (size_t i = 0; i < rocks.size(); ++i) {
        const float f = std::min(float(i) / 50, 1.0f);
        // The x window moves out and widens with f: 4440 to 4640 for rock 0, 4940 to 5740 for rock
        // 25, and 5440 to 6840 from rock 50 on.
        EXPECT_GE(rocks[i]->position.x, 4440 + 1000 * f - 0.01f) << i;
        EXPECT_LE(rocks[i]->position.x, 4640 + 2200 * f + 0.01f) << i;
        EXPECT_GE(rocks[i]->position.y, -300);
        EXPECT_LT(rocks[i]->position.y, 300);
        EXPECT_NEAR(rocks[i]->rotation.z, kPi, kPi / 4 + 1e-5f);
    }
}

TEST_F(CutsceneInterludesTest, NapHeroFollowsThePathSwaysAndEndsAboveTheView) {
    CutsceneNap nap;
    runTo(&nap, 1.0, 0.1);
    EXPECT_NEAR(nap.hero->position.x, -300, 0.01f);
    EXPECT_NEAR(nap.hero->position.y, -390, 0.01f);

    runTo(&nap, 5.3, 0.1);
    EXPECT_GT(nap.headingOffset.value, 0.5f); // swaying by up to +45 degrees
    runTo(&nap, 6.0, 0.1);
    EXPECT_LT(nap.headingOffset.value, -0.5f);
    runTo(&nap, 7.0, 0.1);
    EXPECT_NEAR(nap.headingOffset.value, 0, 1e-5f);

    runTo(&nap, 19.0, 0.1);
    EXPECT_NEAR(nap.hero->position.x, 400, 0.05f);
    EXPECT_NEAR(nap.hero->position.y, 390, 0.05f);
    // At 0.25 radians a second the angle is 4.75 after 19 s. That is more than pi, so the check
    // also needs the rotation to stay unwrapped.
    EXPECT_NEAR(nap.asteroid->rotation.z, 0.25f * 19.0f, 0.01f);
}

} // namespace
