// The cutscene base: the script's firing rule over many frame lengths, the narration
// lines, the hero's bubbles and the camera moves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cutscenes/CutsceneFixture.h"
#include "engine/core/Camera.h"
#include "engine/core/Qel.h"
#include "engine/media/QelAudio.h"
#include "game/menus/ContextBlender.h"
#include "game/objects/SpeechBubble.h"
#include "game/objects/TextMessage.h"

namespace {

// Events at fixed times (one at 0, one after the end), a span, and the end at 6 s.
class ProbeScript : public ContextCutscene {
public:
    static constexpr double kEvents[] = {0.0, 1.0, 4.6, 4.9, 5.0, 6.0, 7.0};
    static constexpr int kEnd = 5;

    void tickContents(double time, double dt) override {
        if (during(2.0, 3.0)) {
            ++spanFrames;
            spanFractions.push_back((clock - 2.0) / 1.0);
        }
        for (int i = 0; i < int(std::size(kEvents)); ++i) {
            if (!bDone && at(kEvents[i])) {
                ++fired[i];
                firedAt[i] = clock;
                firedOnFrame[i] = frame;
                if (i == kEnd)
                    bDone = true;
            }
        }
        ++frame;
        ContextCutscene::tickContents(time, dt);
    }

    int fired[std::size(kEvents)] = {};
    double firedAt[std::size(kEvents)] = {};
    int firedOnFrame[std::size(kEvents)] = {};
    int frame = 0;
    int spanFrames = 0;
    std::vector<double> spanFractions;
};

class ScriptModelTest : public test::CutsceneFixture,
                        public ::testing::WithParamInterface<double> {};

TEST_P(ScriptModelTest, EachEventFiresOnceOnTheFirstFrameThatReachesItAndTheLastEndsTheScript) {
    const double frameLength = GetParam();
    ProbeScript script;
    while (!script.bDone && script.clock < 10.0)
        test::CutsceneFixture::step(script, frameLength);
    for (int i = 0; i < 6; ++i)
        step(script, frameLength); // done: nothing more fires, whatever the clock

    EXPECT_EQ(script.fired[0], 0) << "an event at 0 never fires";
    EXPECT_EQ(script.fired[6], 0) << "after the end nothing fires";
    for (int i = 1; i <= ProbeScript::kEnd; ++i) {
        const double t = ProbeScript::kEvents[i];
        EXPECT_EQ(script.fired[i], 1) << "event at " << t;
        EXPECT_GE(script.firedAt[i], t);
        EXPECT_LT(script.firedAt[i] - frameLength, t);
    }
    EXPECT_TRUE(script.bDone);
    // The span runs on every frame with 2 <= time < 3.
    const int expectedSpan = int(std::ceil(3.0 / frameLength - 1e-9)) - int(std::ceil(2.0 / frameLength - 1e-9));
    EXPECT_NEAR(script.spanFrames, expectedSpan, 1);
    for (double f : script.spanFractions) {
        EXPECT_GE(f, 0.0);
        EXPECT_LT(f, 1.0);
    }
}

INSTANTIATE_TEST_SUITE_P(FrameLengths, ScriptModelTest,
                         ::testing::Values(1.0 / 120, 1.0 / 64, 1.0 / 30, 0.1, 0.5, 0.7));

TEST_F(ScriptModelTest, OneLongFrameFiresSeveralEventsInScriptOrder) {
    ProbeScript script;
    run(script, 4.5, 0.5);
    step(script, 0.5); // 4.5 -> 5.0: the events at 4.6, 4.9 and 5.0 together
    EXPECT_EQ(script.firedOnFrame[2], script.firedOnFrame[3]);
    EXPECT_EQ(script.firedOnFrame[3], script.firedOnFrame[4]);
    EXPECT_EQ(script.fired[2] + script.fired[3] + script.fired[4], 3);
}

// --- narration -------------------------------------------------------------------

struct NarrateCase {
    const char* text;
    int first;
    // Letters on messengers 1, 2 and 3 afterwards; each starts with "x" (1 letter).
    int letters[3];
};

class NarrateTest : public test::CutsceneFixture, public ::testing::WithParamInterface<NarrateCase> {};

int letters(const TextMessage* m) { return int(m->count()); }

TEST_P(NarrateTest, PiecesLandFromTheFirstMessengerDownwards) {
    const NarrateCase c = GetParam();
    ContextCutscene cutscene;
    for (int m = 1; m <= 3; ++m)
        cutscene.narratorHelper("x", 3.0, m);
    cutscene.narrate(c.text, 3.0, c.first);
    EXPECT_EQ(letters(cutscene.messenger1), c.letters[0]);
    EXPECT_EQ(letters(cutscene.messenger2), c.letters[1]);
    EXPECT_EQ(letters(cutscene.messenger3), c.letters[2]);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, NarrateTest,
    ::testing::Values(NarrateCase{"aaaa|bb|ccc", 0, {3, 2, 4}},  // three pieces: first on top
                      NarrateCase{"aaaa|bb", 0, {2, 4, 1}},      // two: messenger 3 keeps its line
                      NarrateCase{"aaaa|bb", 3, {1, 2, 4}},      // from messenger 3 down
                      NarrateCase{"aaaa", 0, {4, 1, 1}},         // one piece: the bottom line
                      NarrateCase{"aa||bbb", 0, {3, 0, 2}},      // an empty piece clears its line
                      NarrateCase{"aa|", 0, {0, 2, 1}}));        // a bar at the end: an empty last piece

TEST_F(ScriptModelTest, MessengersStackUpwardsFromTheBottomAndLiveBetweenLines) {
    ContextCutscene cutscene;
    const float bottom = -300.0f + 30.0f;
    const float step = float(kLargeLine + 2);
    EXPECT_EQ(cutscene.messenger1->y, bottom);
    EXPECT_EQ(cutscene.messenger2->y, bottom + step);
    EXPECT_EQ(cutscene.messenger3->y, bottom + 2 * step);
    for (TextMessage* m : {cutscene.messenger1, cutscene.messenger2, cutscene.messenger3}) {
        EXPECT_FALSE(m->bDieWhenEmpty);
        EXPECT_EQ(m->parent, cutscene.textLayer);
    }
    EXPECT_EQ(cutscene.firstChild, cutscene.sceneNode);
    EXPECT_EQ(cutscene.sceneNode->next, cutscene.textLayer);
    run(cutscene, 1.0);
    EXPECT_FALSE(cutscene.messenger1->bDead);
}

TEST_F(ScriptModelTest, MoreThanThreeLinesIsFatal) {
    ContextCutscene cutscene;
    EXPECT_EXIT(cutscene.narrate("a|b|c|d", 1.0), ::testing::ExitedWithCode(255),
                "Unknown messenger\\.(.|\n)*Function: ContextCutscene::narratorHelper\\(\\)(.|\n)*Line: 107");
}

// --- speech ----------------------------------------------------------------------

TEST_F(ScriptModelTest, TheHeroSpeaksBesideItselfWithABeepAndMirroredToTheLeft) {
    ContextCutscene cutscene;
    cutscene.heroSay("nobody", 2.0, false);
    EXPECT_EQ(cutscene.sceneNode->count(), 0u) << "without a hero the line is dropped";

    auto* hero = new Renderable;
    hero->position = D3DXVECTOR3(100, -50, 0);
    cutscene.sceneNode->append(hero);
    cutscene.hero = hero;
    constexpr double kNever = -1234.0;
    sound("speechBeep")->lastPlayTime = kNever;
    for (bool mirrored : {false, true}) {
        cutscene.heroSay("hello", 2.0, mirrored);
        auto* bubble = dynamic_cast<SpeechBubble*>(static_cast<QelBase*>(cutscene.sceneNode->lastChild));
        ASSERT_NE(bubble, nullptr);
        EXPECT_EQ(bubble->position, D3DXVECTOR3(mirrored ? 80.0f : 120.0f, -30.0f, 0.0f));
        EXPECT_EQ(bubble->scale.x, mirrored ? -1.0f : 1.0f);
        EXPECT_EQ(bubble->lines, std::vector<std::string>{"hello"});
    }
    EXPECT_NE(sound("speechBeep")->lastPlayTime, kNever);
}

// --- camera ----------------------------------------------------------------------

TEST_F(ScriptModelTest, OverlappingMovesBlendAndTheCameraRestsAtTheLastDestination) {
    ContextCutscene cutscene;
    const float z = cutscene.camera->position.z;
    EXPECT_EQ(z, -400.0f);
    cutscene.addCameraMove(400, 0, 123, 1.0, 5);
    run(cutscene, 0.5);
    cutscene.addCameraMove(0, 300, 0, 1.0, 0); // starts from where the camera is now
    run(cutscene, 1.0);
    const D3DXVECTOR3 between = cutscene.camera->position;
    EXPECT_GT(between.x, 0.0f);
    EXPECT_LT(between.x, 400.0f);
    EXPECT_GT(between.y, 0.0f);
    EXPECT_LT(between.y, 300.0f);
    run(cutscene, 3.0);
    EXPECT_NEAR(cutscene.camera->position.x, 0.0f, 1e-3);
    EXPECT_NEAR(cutscene.camera->position.y, 300.0f, 1e-3);
    EXPECT_EQ(cutscene.camera->position.z, z);
    EXPECT_NEAR(cutscene.camera->target.y, 300.0f, 1e-3);
    // The narration keeps its place on the screen: its layer has a camera of its own.
    EXPECT_EQ(cutscene.textLayer->camera->position, D3DXVECTOR3(0, 0, -400));
}

TEST_F(ScriptModelTest, AJumpCancelsThePendingMoves) {
    ContextCutscene cutscene;
    cutscene.addCameraMove(400, 0, 0, 2.0, 5);
    run(cutscene, 0.5);
    cutscene.setCameraPosition(-100, 50);
    EXPECT_EQ(cutscene.blenderCamera()->count(), 0u);
    run(cutscene, 3.0);
    EXPECT_EQ(cutscene.camera->position, D3DXVECTOR3(-100, 50, -400));
}

TEST_F(ScriptModelTest, EnteringStartsTheMusicOnceAndLeavingDoesNothing) {
    ContextCutscene cutscene;
    cutscene.onEnter(true);
    EXPECT_EQ(qel->audio->currentMusic, nullptr);
    cutscene.music = stream("musicTheme");
    cutscene.onEnter(true);
    EXPECT_EQ(qel->audio->currentMusic, stream("musicTheme"));
    cutscene.onExit(true);
    EXPECT_EQ(qel->audio->currentMusic, stream("musicTheme"));
}

} // namespace
