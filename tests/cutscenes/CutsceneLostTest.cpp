// The lost hero: where he waits, where the path's stages and its jump leave him,
// which side his bubbles take, and the two lines that stand together.
#include <gtest/gtest.h>

#include <cmath>

#include "cutscenes/StoryFixture.h"
#include "game/cutscenes/CutsceneLost.h"
#include "game/objects/SpeechBubble.h"

namespace {

using CutsceneLostTest = test::StoryFixture;

TEST_F(CutsceneLostTest, HeroWaitsAtThePathsStartBesideTheBobbingSign) {
    CutsceneLost lost;
    runTo(&lost, 1.0, 0.1);
    EXPECT_NEAR(lost.hero->position.x, -520, 0.01f);
    EXPECT_NEAR(lost.hero->position.y, -150, 0.01f);
    EXPECT_NEAR(lost.sign->position.y, 4 * std::cos(1.0f), 1e-3f);
}

TEST_F(CutsceneLostTest, StagesRestAtTheirTargetsAndTheJumpSkipsAhead) {
    CutsceneLost lost;
    runTo(&lost, 7.5, 0.1);
    EXPECT_NEAR(lost.pathProgress.value, 0.25f, 1e-5f);
    runTo(&lost, 21.9, 0.1);
    EXPECT_NEAR(lost.pathProgress.value, 0.65f, 1e-3f);
    runTo(&lost, 22.1, 0.1);
    EXPECT_GE(lost.pathProgress.value, 0.85f);
    EXPECT_LT(lost.pathProgress.value, 0.86f);
    D3DXVECTOR3 expected;
    lost.path.evaluateAtFraction(expected, lost.pathProgress.value);
    EXPECT_EQ(lost.hero->position, expected);
}

TEST_F(CutsceneLostTest, HeroSpeaksFromTheLeftAndTheLastTwoLinesStandTogether) {
    CutsceneLost lost;
    runTo(&lost, 28.1, 0.1);
    const auto bubbles = childrenOf<SpeechBubble>(lost.sceneNode);
    ASSERT_EQ(bubbles.size(), 1u);
    EXPECT_FLOAT_EQ(bubbles[0]->scale.x, -1);
    // The hero rests at 0.9 of the path from 25 s on.
    EXPECT_NEAR(bubbles[0]->position.x, lost.hero->position.x - 20, 1e-3f);
    EXPECT_NEAR(bubbles[0]->position.y, lost.hero->position.y + 20, 1e-3f);

    runTo(&lost, 53.5, 0.1);
    EXPECT_EQ(shownBy(lost.messenger2), keyText(TEXT_CUTSCENELOST7));
    EXPECT_EQ(shownBy(lost.messenger1), keyText(TEXT_CUTSCENELOST8));
    EXPECT_EQ(shownBy(lost.messenger3), "");
}

} // namespace
