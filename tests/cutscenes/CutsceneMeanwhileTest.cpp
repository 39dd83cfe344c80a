// The home system's cut-aways: the camera's glide to the site, the saucer's flight and
// its mirrored bubbles, the explosion's parts by the detail setting, the clearing
// of the saucer and the beams, and the music each leaves playing.
#include <gtest/gtest.h>

#include "cutscenes/StoryFixture.h"
#include "game/cutscenes/CutsceneMeanwhile.h"
#include "game/cutscenes/CutsceneProps.h"
#include "game/objects/ParticleBurst.h"
#include "game/objects/SparkFlare.h"
#include "game/objects/SpeechBubble.h"

namespace {

using CutsceneMeanwhileTest = test::StoryFixture;

// Runs the cut-aways to times on either side of their events and compares the camera, the saucer,
// the signs and the scene's children with fixed values. Speech bubbles are compared with the
// saucer's position at that moment, and the child list is fetched again after each run because
// bubbles expire in between. The explosion is checked once per detail level through a
// parameterized fixture, and the music by entering scenes one after another on the same audio
// object.
TEST_F(CutsceneMeanwhileTest, SaucerArrivesAtTheSiteAndSpeaksFromItsLeft) {
    CutsceneMeanwhile1 scene;
    EXPECT_FLOAT_EQ(scene.yolkStar->position.x, 1800);
    runTo(&scene, 20.0, 0.1);
    EXPECT_NEAR(scene.camera->position.x, 1600, 0.5f);
    ASSERT_NE(scene.saucer, nullptr);
    EXPECT_NEAR(scene.saucer->position.x, 1100, 0.5f);
    runTo(&scene, 27.1, 0.1);
    auto bubbles = childrenOf<SpeechBubble>(scene.sceneNode);
    ASSERT_EQ(bubbles.size(), 1u);
    const D3DXVECTOR3 placed = bubbles[0]->position;
    // The comparison has no tolerance, so the bubble must sit at exactly this offset from where
    // the saucer is now. The scale of -1 mirrors it to the left side.
    EXPECT_EQ(placed, scene.saucer->position + D3DXVECTOR3(-20, 20, 0));
    EXPECT_FLOAT_EQ(bubbles[0]->scale.x, -1);
    runTo(&scene, 42.4, 0.1);
    bubbles = childrenOf<SpeechBubble>(scene.sceneNode);
    ASSERT_EQ(bubbles.size(), 1u); // the first two have had their time
    EXPECT_EQ(bubbles[0]->position, scene.saucer->position + D3DXVECTOR3(-20, 20, 0));
    EXPECT_FLOAT_EQ(bubbles[0]->scale.x, -1);
}

struct DetailCase {
    int detail;
    int smoke, sparks, explosions;
};

class CutsceneMeanwhileDetailTest : public test::StoryFixture,
                                    public ::testing::WithParamInterface<DetailCase> {};

TEST_P(CutsceneMeanwhileDetailTest, ExplosionHasSmokeAndSparksOnlyAtHighDetail) {
    const DetailCase& c = GetParam();
    // Set before the scene is constructed, so the level holds whether the scene reads it then or
    // at the explosion.
    settings.detailLevel = c.detail;
    CutsceneMeanwhile1 scene;
    // The checks at 47.2 s and 47.4 s bracket the explosion: no burst before it, the full set just
    // after.
    runTo(&scene, 47.2, 0.1);
    EXPECT_TRUE(childrenOf<ExplosionBurst>(scene.sceneNode).empty());
    runTo(&scene, 47.4, 0.1);
    EXPECT_EQ(int(childrenOf<SmokeBurst>(scene.sceneNode).size()), c.smoke);
    EXPECT_EQ(int(childrenOf<SparkFlare>(scene.sceneNode).size()), c.sparks);
    EXPECT_EQ(int(childrenOf<ExplosionBurst>(scene.sceneNode).size()), c.explosions);
    // Four small beams, the big one and the saucer until they are cleared.
    EXPECT_EQ(childrenOf<PropYolkBeam>(scene.actorLayer).size(), 5u);
    runTo(&scene, 47.9, 0.1);
    EXPECT_EQ(scene.saucer, nullptr);
    // An empty layer proves that the beams are gone along with the saucer.
    EXPECT_EQ(scene.actorLayer->firstChild, nullptr);
}

// Level 0 keeps the explosion burst alone, while level 1 adds one smoke burst and one spark flare.
INSTANTIATE_TEST_SUITE_P(Details, CutsceneMeanwhileDetailTest,
                         ::testing::Values(DetailCase{0, 0, 0, 1}, DetailCase{1, 1, 1, 1}));

// The theme is set first so that a scene which leaves the music alone can be told from one which
// sets it. The fourth scene must come last, since it replaces the theme.
TEST_F(CutsceneMeanwhileTest, OnlyTheGrandOpeningStartsItsOwnMusic) {
    qel->audio->setMusic(music("musicTheme"));
    CutsceneMeanwhile2 second;
    second.onEnter(true);
    EXPECT_EQ(qel->audio->currentMusic, music("musicTheme"));
    CutsceneMeanwhile3 third;
    third.onEnter(true);
    EXPECT_EQ(qel->audio->currentMusic, music("musicTheme"));
    CutsceneMeanwhile4 fourth;
    fourth.onEnter(true);
    EXPECT_EQ(qel->audio->currentMusic, music("musicYolk"));
}

TEST_F(CutsceneMeanwhileTest, SitesGlideToTheirStarsAndShowTheirStages) {
    CutsceneMeanwhile3 third;
    CutsceneMeanwhile4 fourth;
    EXPECT_EQ(third.yolkStar->stage, 2);
    EXPECT_EQ(fourth.yolkStar->stage, 3);
    runTo(&third, 20.5, 0.1);
    runTo(&fourth, 10.5, 0.1);
    EXPECT_NEAR(third.camera->position.x, 1600, 0.5f);
    EXPECT_NEAR(fourth.camera->position.x, -800, 0.5f);
    // Each sign stands 160 units left of where its camera comes to rest: 1600 - 160 = 1440 and
    // -800 - 160 = -960.
    EXPECT_NEAR(third.sign->position.x, 1440, 0.01f);
    EXPECT_NEAR(fourth.sign->position.x, -960, 0.01f);
    EXPECT_FLOAT_EQ(third.sign->scale.x, -1);
    EXPECT_FLOAT_EQ(fourth.sign->scale.x, 1);
}

} // namespace
