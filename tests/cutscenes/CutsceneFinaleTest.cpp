// The finale: the off-screen shout, the blasts sprayed under the hero, the victory
// music, the camera that ends where the end titles begin, and the end titles' caption,
// logo and credits roll closed by the end title.
#include <gtest/gtest.h>

#include "cutscenes/StoryFixture.h"
#include "game/cutscenes/CutsceneFinale.h"
#include "game/menus/ContextCredits.h"
#include "game/objects/FadingSprite.h"
#include "game/objects/ParticleBurst.h"
#include "game/objects/SparkFlare.h"
#include "game/objects/SpeechBubble.h"

namespace {

using CutsceneFinaleTest = test::StoryFixture;

TEST_F(CutsceneFinaleTest, ShoutComesFromOffScreenAndTheBlastsSprayUnderTheHero) {
    CutsceneWin1 win;
    win.onEnter(true);
    runTo(&win, 12.1, 0.1);
    const auto bubbles = childrenOf<SpeechBubble>(win.sceneNode);
    ASSERT_EQ(bubbles.size(), 1u);
    EXPECT_EQ(bubbles[0]->position, D3DXVECTOR3(598, 20, 0));
    EXPECT_FLOAT_EQ(bubbles[0]->scale.x, -1);

    runTo(&win, 28.1, 0.1);
    EXPECT_EQ(childrenOf<SmokeBurst>(win.sceneNode).size(), 3u);
    EXPECT_EQ(childrenOf<SparkFlare>(win.sceneNode).size(), 3u);
    // Every spray lies before the hero in the drawing order.
    bool heroSeen = false;
    for (BasicLink* child = win.sceneNode->firstChild; child; child = child->next) {
        heroSeen = heroSeen || child == win.hero;
        auto* object = static_cast<QelBase*>(child);
        if (dynamic_cast<SmokeBurst*>(object) || dynamic_cast<SparkFlare*>(object)) {
            EXPECT_FALSE(heroSeen);
        }
    }
}

TEST_F(CutsceneFinaleTest, VictoryMusicAndTheCameraEndWhereTheTitlesBegin) {
    CutsceneWin1 win;
    win.onEnter(true);
    EXPECT_EQ(qel->audio->currentMusic, nullptr); // no music of its own at first
    runTo(&win, 36.1, 0.1);
    EXPECT_EQ(qel->audio->currentMusic, music("musicWinNoLoop"));
    runTo(&win, 123.4, 0.1);
    EXPECT_FALSE(win.bDone);
    EXPECT_NEAR(win.camera->position.x, 5600, 0.5f);
    EXPECT_NEAR(win.camera->position.y, 0, 0.5f);
    EXPECT_NEAR(win.hero->position.x, 4725, 0.05f);
}

TEST_F(CutsceneFinaleTest, EndTitlesShowCaptionLogoAndTheRollClosedByTheEnd) {
    CutsceneEndTitles titles;
    titles.onEnter(true);
    EXPECT_EQ(qel->audio->currentMusic, music("musicTheme"));
    runTo(&titles, 2.1, 0.1);
    EXPECT_NEAR(titles.camera->position.x, 5600, 0.01f);
    const auto captions = childrenOf<TextLabel>(titles.sceneNode);
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_EQ(captions[0]->position, D3DXVECTOR3(5600, 0, 0));
    EXPECT_TRUE(captions[0]->alignFlags & 0x10);
    EXPECT_FALSE(captions[0]->bDropShadow);
    EXPECT_DOUBLE_EQ(captions[0]->lifetime, 3.0);

    runTo(&titles, 6.1, 0.1);
    const auto logos = childrenOf<Logo>(titles.sceneNode);
    ASSERT_EQ(logos.size(), 1u);
    EXPECT_TRUE(logos[0]->bShowSubtitle);
    EXPECT_DOUBLE_EQ(logos[0]->duration, 10.0);
    EXPECT_TRUE(childrenOf<TextLabel>(titles.sceneNode).empty()); // the caption has gone

    runTo(&titles, 18.1, 0.1);
    const auto rolls = childrenOf<ContextCredits>(&titles);
    ASSERT_EQ(rolls.size(), 1u);
    const auto lines = childrenOf<TextLabel>(rolls[0]->roll);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()->text, keyText(TEXT_THEEND));
    EXPECT_NEAR(titles.camera->position.x, 5600, 0.01f); // never moves
}

} // namespace
