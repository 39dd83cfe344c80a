// The overlay stack: the cutscenes of each sequence, the black screen while they are
// built, skipping one with a mouse button or the fire key, and in a running game the
// empty server copy, Escape skipping the whole sequence, and the close that waits
// until the overlay is older than 0.75 s.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "cutscenes/CutsceneFixture.h"
#include "cutscenes/StoryFixture.h"
#include "engine/core/ContextManager.h"
#include "engine/media/QelAudio.h"
#include "game/app/GameSettings.h"
#include "game/cutscenes/CutsceneGalaxy.h"
#include "game/cutscenes/CutsceneRoute.h"
#include "game/cutscenes/OverlayStack.h"
#include "game/menus/ContextChat.h"
#include "game/objects/ScreenFader.h"
#include "game/players/PlayerInfo.h"
#include "qelplat/dinput.h"
#include "qelplat/input_backend.h"
#include "session/SessionFixture.h"

namespace {

std::string className(const QelBase* object) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(*object).name(), nullptr, nullptr, &status);
    std::string out = status == 0 ? name : typeid(*object).name();
    std::free(name);
    return out;
}

std::vector<std::string> queued(const OverlayStack& stack) {
    std::vector<std::string> out;
    for (BasicLink* l = stack.queue.firstChild; l; l = l->next)
        out.push_back(className(static_cast<QelBase*>(l)));
    return out;
}

// The story cutscenes' resources too: the sequences build every cutscene.
class OverlayStackTest : public test::StoryFixture {
protected:
    void SetUp() override {
        StoryFixture::SetUp();
        settings.settings = new GameSettings;
    }
    void TearDown() override {
        delete settings.settings;
        settings.settings = nullptr;
        StoryFixture::TearDown();
    }
    // One frame of the stack as the root object runs it on a client.
    void tickOverlay(OverlayStack& s) {
        advance();
        s.tickFrame(0, 0);
    }
    void click() {
        plat::null::setMouseButton(0, true);
        tickOverlay(*overlay);
        plat::null::setMouseButton(0, false);
    }

    std::unique_ptr<OverlayStack> overlay;
};

struct SequenceCase {
    int type;
    std::vector<std::string> cutscenes;
};

class OverlaySequenceTest : public OverlayStackTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(OverlaySequenceTest, EachTypeQueuesItsCutscenesInPlayingOrderBehindABlackScreen) {
    const SequenceCase c = GetParam();
    stack->screenFader->level = 0.0f;
    OverlayStack s;
    s._type = c.type;
    s.netPostReplicate();
    EXPECT_EQ(queued(s), c.cutscenes);
    EXPECT_EQ(stack->screenFader->level, 1.0f);
    EXPECT_EQ(stack->screenFader->target, 1.0f);
    if (auto* map = dynamic_cast<CutsceneGalaxyMap*>(s.top())) {
        EXPECT_EQ(map->routeNumber, c.type - 2);
        const bool yolk = c.type == 4 || c.type == 7 || c.type == 10;
        EXPECT_EQ(map->music, stream(yolk ? "musicYolk" : "musicTheme"));
    }
}

const std::string kMap = "CutsceneGalaxyMap";

INSTANTIATE_TEST_SUITE_P(
    Types, OverlaySequenceTest,
    ::testing::Values(SequenceCase{1, {"CutsceneIntro1", "CutsceneIntro2", "CutsceneIntro3"}},
                      SequenceCase{2, {"CutsceneIntro4", "CutsceneIntro5", "CutsceneIntro6"}},
                      SequenceCase{3, {kMap, "CutsceneFoodDetour"}}, SequenceCase{4, {kMap, "CutsceneMeanwhile1"}},
                      SequenceCase{5, {kMap, "CutsceneLost"}}, SequenceCase{6, {kMap, "CutsceneComets"}},
                      SequenceCase{7, {kMap, "CutsceneMeanwhile2"}}, SequenceCase{8, {kMap, "CutsceneBillboard"}},
                      SequenceCase{9, {kMap, "CutsceneEnterprise"}}, SequenceCase{10, {kMap, "CutsceneMeanwhile3"}},
                      SequenceCase{11, {kMap, "CutsceneMeteors"}}, SequenceCase{12, {kMap, "CutsceneNap"}},
                      SequenceCase{13, {"CutsceneArrivingAtSol", "CutsceneMeanwhile4"}},
                      SequenceCase{14, {"CutsceneWin1", "CutsceneEndTitles"}}));

TEST_F(OverlayStackTest, ATypeOutsideTheTableIsFatal) {
    for (int type : {0, 15}) {
        OverlayStack s;
        s._type = type;
        EXPECT_EXIT(s.netPostReplicate(), ::testing::ExitedWithCode(255),
                    "Unknown overlay stack(.|\n)*Function: OverlayStack::netPostReplicate\\(\\)(.|\n)*Line: 145");
    }
}

TEST_F(OverlayStackTest, AClickSkipsTheMapAndTheNextCutsceneStartsInTheSameFrame) {
    overlay = std::make_unique<OverlayStack>();
    overlay->_type = 3;
    overlay->netPostReplicate();
    tickOverlay(*overlay);
    auto* map = dynamic_cast<CutsceneGalaxyMap*>(overlay->current);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(qel->audio->currentMusic, stream("musicTheme"));
    EXPECT_EQ(stack->screenFader->target, 0.0f); // fading in from black
    EXPECT_DOUBLE_EQ(map->clock, kFrame);

    stack->screenFader->target = 1.0f;
    click();
    auto* detour = dynamic_cast<CutsceneFoodDetour*>(overlay->top());
    ASSERT_NE(detour, nullptr);
    EXPECT_EQ(overlay->current, detour);
    EXPECT_EQ(overlay->queuedCount(), 1);
    EXPECT_DOUBLE_EQ(detour->clock, kFrame);
    EXPECT_EQ(stack->screenFader->target, 0.0f);
    EXPECT_FALSE(overlay->bDone);
}

TEST_F(OverlayStackTest, OnlyANewPressOfTheFireKeySkips) {
    overlay = std::make_unique<OverlayStack>();
    overlay->_type = 3;
    overlay->netPostReplicate();
    tickOverlay(*overlay);
    const int fire = settings.settings->keyBindings[GameSettings::CONTROL_FIRE][0];
    EXPECT_EQ(fire, DIK_SPACE);
    plat::null::setKey(fire, true);
    tickOverlay(*overlay);
    EXPECT_EQ(overlay->queuedCount(), 1);
    for (int i = 0; i < 32; ++i)
        tickOverlay(*overlay); // held down: nothing more
    EXPECT_EQ(overlay->queuedCount(), 1);
    plat::null::setKey(fire, false);
    tickOverlay(*overlay);
    click();
    EXPECT_EQ(overlay->queuedCount(), 0);
    EXPECT_TRUE(overlay->bDone);
}

TEST_F(OverlayStackTest, LeavingEndsTheCutsceneAndFadesTheMusicOut) {
    overlay = std::make_unique<OverlayStack>();
    overlay->_type = 3;
    overlay->netPostReplicate();
    tickOverlay(*overlay);
    EXPECT_EQ(qel->audio->currentMusic, stream("musicTheme"));
    overlay->onExit(true);
    EXPECT_EQ(qel->audio->currentMusic, nullptr);
}

// --- in a running game -----------------------------------------------------------

class OverlayGameTest : public test::WithCutsceneResources<test::SessionFixture> {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        installCutscenes();
        startAndJoin();
    }
    void TearDown() override {
        removeCutscenes();
        SessionFixture::TearDown();
    }

    // As the game controller starts a sequence on the server.
    void startSequence(int type) {
        harness->onServer([&] {
            auto* s = new OverlayStack;
            THEROLE->registerObject(s);
            s->setType(type);
            s->rpc_netPostReplicate();
            s->rpc_netPostInitialState();
            serverRoot()->setOverlay(s);
            uid = s->objectUID;
        });
        ASSERT_TRUE(harness->stepUntil([&] { return clientStack() != nullptr; }, 200));
    }
    OverlayStack* clientStack() const {
        auto* s = dynamic_cast<OverlayStack*>(clientRoot()->contextOverlay);
        return s && s->objectUID == uid ? s : nullptr;
    }
    OverlayStack* serverStack() const { return dynamic_cast<OverlayStack*>(serverRoot()->contextOverlay); }
    bool closed() const { return !serverRoot()->contextOverlay && !clientRoot()->contextOverlay; }
    void press(const std::function<void(bool)>& set) {
        set(true);
        harness->step();
        set(false);
        harness->step();
    }
    void clickMouse() { press([](bool down) { plat::null::setMouseButton(0, down); }); }

    int32_t uid = 0;
};

TEST_F(OverlayGameTest, TheServerHoldsNoCutscenesWhileTheClientPlaysThem) {
    startSequence(3);
    ASSERT_NE(serverStack(), nullptr);
    EXPECT_EQ(serverStack()->_type, 3);
    EXPECT_EQ(serverStack()->queuedCount(), 0);
    EXPECT_EQ(clientStack()->_type, 3);
    harness->steps(4);
    EXPECT_EQ(queued(*clientStack()), (std::vector<std::string>{kMap, "CutsceneFoodDetour"}));
    EXPECT_NE(dynamic_cast<CutsceneGalaxyMap*>(clientStack()->current), nullptr);
    EXPECT_EQ(serverStack()->queuedCount(), 0);
}

TEST_F(OverlayGameTest, SkippedToTheEndEarlyTheOverlayClosesOnlyOnceOlderThanThreeQuartersOfASecond) {
    startSequence(3);
    clickMouse();
    clickMouse();
    ASSERT_EQ(clientStack()->queuedCount(), 0);
    ASSERT_LT(clientStack()->stateBase.timeInState, 0.5);
    ASSERT_TRUE(harness->stepUntil([&] { return clientStack()->stateBase.timeInState >= 0.7; }, 200));
    EXPECT_FALSE(closed());
    ASSERT_TRUE(harness->stepUntil([&] { return closed(); }, 32));
    EXPECT_EQ(serverRoot()->contextOverlay, nullptr);
}

TEST_F(OverlayGameTest, EscapeSkipsTheWholeSequenceAndOpensNoPauseScreen) {
    startSequence(3);
    ASSERT_TRUE(harness->stepUntil([&] { return clientStack()->stateBase.timeInState > 0.8; }, 200));
    ASSERT_EQ(clientStack()->queuedCount(), 2);
    press([](bool down) { plat::null::setKey(DIK_ESCAPE, down); });
    ASSERT_TRUE(harness->stepUntil([&] { return closed(); }, 32));
    harness->steps(64);
    EXPECT_EQ(serverRoot()->contextOverlay, nullptr) << "the closing Escape opened a pause screen";
    for (BasicLink* l = serverRoot()->playerInfoList->firstChild; l; l = l->next)
        EXPECT_EQ(static_cast<PlayerInfo*>(l)->lastPressedKey, 0);
}

TEST_F(OverlayGameTest, NeitherClicksNorFireSkipWhileTheChatScreenIsOpen) {
    startSequence(3);
    THEROLE = harness->client;
    auto chat = std::make_unique<ContextChat>();
    THEROLE = nullptr;
    clientRoot()->contextChat = chat.get();
    clickMouse();
    press([](bool down) { plat::null::setKey(DIK_SPACE, down); });
    EXPECT_EQ(clientStack()->queuedCount(), 2);
    clientRoot()->contextChat = nullptr;
    clickMouse();
    EXPECT_EQ(clientStack()->queuedCount(), 1);
}

} // namespace
