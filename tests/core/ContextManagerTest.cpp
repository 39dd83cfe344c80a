// The screen stack on a whole engine root: enter and exit notices in their order,
// finished screens leaving top first, the quit flag, Escape with and without the
// confirmation box, the any-key rule, the pointer and fader layers, the frame-rate
// display and graph, and what is deleted with the stack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ContextManager.h"
#include "engine/core/PointerDispatcher.h"
#include "engine/core/PointerEvent.h"
#include "engine/media/QelGraphics.h"
#include "game/menus/ContextMessageBox.h"
#include "game/menus/MenuButton.h"
#include "game/objects/MousePointer.h"
#include "game/objects/ScreenFader.h"
#include "support/InterfaceResources.h"
#include "support/ScreenStackFixture.h"

namespace {

using Log = std::vector<std::string>;

// A screen that writes its notices ("A enter 1", "A exit 0") into a shared log and
// notes when it dies.
class Screen : public Context {
public:
    Screen(const char* name, Log& log, bool* deleted = nullptr) : name(name), log(log), deleted(deleted) {}
    ~Screen() override {
        if (deleted)
            *deleted = true;
    }
    void onEnter(bool first) override { log.push_back(name + " enter " + (first ? "1" : "0")); }
    void onExit(bool removed) override { log.push_back(name + " exit " + (removed ? "1" : "0")); }

    std::string name;
    Log& log;
    bool* deleted;
};

// An object of a screen that is always under the pointer.
class Everywhere : public QelBase {
public:
    bool isUnderPointer() override { return true; }
    bool onEvent(PointerEvent& e) override {
        codes.push_back(e.code);
        return false;
    }
    std::vector<int> codes;
};

class ContextManagerTest : public test::ScreenStackFixture, public test::InterfaceResources {
protected:
    void SetUp() override {
        ScreenStackFixture::SetUp();
        installInterface(qel, settings); // for the confirmation box
        stack = new ContextManager;
    }
    void TearDown() override {
        settings.contextManager = nullptr; // the stack is the test's
        delete stack;
        removeInterface(settings);
        ScreenStackFixture::TearDown();
    }
    // One ticking frame of the stack and the dispatcher, as the frame loop runs them.
    void tick() {
        advance();
        stack->tickFrame(0, 0);
        qel->pointerDispatcher->update(stack);
    }
    void render() {
        qel->graphics->dxDevice->BeginScene();
        stack->renderFrame();
        qel->graphics->dxDevice->EndScene();
    }
    // A key held for one frame, then let go.
    void tapKey(int dik) {
        plat::null::setKey(dik, true);
        tick();
        plat::null::setKey(dik, false);
        tick();
    }
    // Lower under upper, the top entered, the log emptied.
    void stackEntered(Context& lower, Context& upper) {
        stack->pushContext(&lower);
        stack->pushContext(&upper);
        tick();
        log.clear();
    }
    Context* top() const { return static_cast<Context*>(stack->lastChild); }

    ContextManager* stack = nullptr;
    Log log;
};

TEST_F(ContextManagerTest, EnterAndExitNoticesFollowTheTop) {
    bool bDeleted = false;
    Screen a("A", log);
    auto* b = new Screen("B", log, &bDeleted);
    b->bDeleteWhenDone = true;

    stack->pushContext(&a);
    tick();
    EXPECT_EQ(log, (Log{"A enter 1"}));

    stack->pushContext(b);
    tick();
    EXPECT_EQ(log, (Log{"A enter 1", "A exit 0", "B enter 1"}));

    b->bDone = true;
    tick();
    EXPECT_EQ(log, (Log{"A enter 1", "A exit 0", "B enter 1", "B exit 1", "A enter 0"}));
    EXPECT_TRUE(bDeleted);
    EXPECT_EQ(top(), &a);
    EXPECT_FALSE(stack->bQuit);
}

TEST_F(ContextManagerTest, TwoScreensDoneInOneTickLeaveTogetherAndTheStackQuits) {
    Screen a("A", log);
    Screen b("B", log);
    stackEntered(a, b);

    a.bDone = true;
    b.bDone = true;
    tick();
    EXPECT_EQ(log, (Log{"B exit 1", "A exit 1"})); // top first, no enter in between
    EXPECT_EQ(stack->firstChild, nullptr);
    EXPECT_TRUE(stack->bQuit);
    EXPECT_EQ(stack->activeScreen.target, nullptr);
}

TEST_F(ContextManagerTest, ADoneScreenBelowTheTopWaitsForTheScreensAboveIt) {
    Screen a("A", log);
    Screen b("B", log);
    stackEntered(a, b);

    a.bDone = true;
    tick();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(top(), &b);

    b.bDone = true;
    tick();
    EXPECT_EQ(log, (Log{"B exit 1", "A exit 1"}));
    EXPECT_TRUE(stack->bQuit);
}

TEST_F(ContextManagerTest, PushClearsDoneAndOnlyTheTopTicks) {
    Screen a("A", log);
    Screen b("B", log);
    a.bDone = true;
    stack->pushContext(&a);
    EXPECT_FALSE(a.bDone);
    stack->pushContext(&b);
    tick();
    tick();
    EXPECT_EQ(a.clock, 0.0); // covered: its clock stands still
    EXPECT_DOUBLE_EQ(b.clock, 2 * kFrame);
}

struct EscapeCase {
    const char* name;
    bool escapeCloses;
    bool confirmEscape;
    bool done;      // the screen is finished at once
    bool boxPushed; // a confirmation box stands on it
};

class EscapeRule : public ContextManagerTest, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(EscapeRule, EscapeFinishesAsksOrDoesNothing) {
    const EscapeCase& c = GetParam();
    Screen a("A", log);
    a.bEscapeCloses = c.escapeCloses;
    a.bConfirmEscape = c.confirmEscape;
    stack->pushContext(&a);
    tick();

    plat::null::setKey(DIK_ESCAPE, true);
    tick();
    EXPECT_EQ(a.bDone, c.done);
    EXPECT_EQ(top() != &a, c.boxPushed);
    if (c.boxPushed) {
        auto* box = dynamic_cast<ContextMessageBox*>(top());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text, "Are you sure?");
        EXPECT_EQ(box->caption1, "Yes");
        EXPECT_EQ(box->caption2, "No");
        EXPECT_EQ(box->answer, &stack->confirmAnswer);
        EXPECT_TRUE(box->bDeleteWhenDone);
        EXPECT_FALSE(box->bDone);
    }
    // Held, Escape does not act again.
    tick();
    EXPECT_EQ(stack->count(), c.boxPushed ? 2u : (c.done ? 0u : 1u));
}

INSTANTIATE_TEST_SUITE_P(Cases, EscapeRule,
                         ::testing::Values(EscapeCase{"Closes", true, false, true, false},
                                           EscapeCase{"Confirms", true, true, false, true},
                                           EscapeCase{"Ignored", false, true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Escape on a screen that asks first, then a click on one of the box's buttons.
class Confirmation : public ContextManagerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(Confirmation, YesClosesTheBoxAndTheScreenNoOnlyTheBox) {
    const bool yes = GetParam();
    bool deleted = false;
    auto* a = new Screen("A", log, &deleted);
    a->bConfirmEscape = true;
    a->bDeleteWhenDone = true;
    stack->pushContext(a);
    tick();
    tapKey(DIK_ESCAPE);
    auto* box = dynamic_cast<ContextMessageBox*>(top());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(log, (Log{"A enter 1", "A exit 0"}));
    EXPECT_EQ(stack->confirmAnswer, -1);

    const MenuButton* button = yes ? box->button1 : box->button2;
    ASSERT_NE(button, nullptr);
    // The box's plane has its origin at the centre of the field.
    movePointerTo(button->position.x + 400, button->position.y + 300);
    tick();
    plat::null::setMouseButton(0, true);
    tick();
    EXPECT_TRUE(box->bDone);
    EXPECT_EQ(a->bDone, yes);
    EXPECT_EQ(stack->confirmAnswer, yes ? -1 : 1); // YES is taken and reset at once

    plat::null::setMouseButton(0, false);
    tick(); // the box leaves, and with YES the screen below it
    if (yes) {
        EXPECT_EQ(log, (Log{"A enter 1", "A exit 0", "A exit 1"}));
        EXPECT_TRUE(deleted);
        EXPECT_TRUE(stack->bQuit);
    } else {
        EXPECT_EQ(log, (Log{"A enter 1", "A exit 0", "A enter 0"}));
        EXPECT_EQ(top(), a);
        EXPECT_FALSE(stack->bQuit);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, Confirmation, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Yes" : "No"; });

struct AnyKeyCase {
    const char* name;
    int dik;    // a key pressed, or 0
    int button; // a mouse button pressed, or -1
    bool closes;
};

class AnyKeyRule : public ContextManagerTest, public ::testing::WithParamInterface<AnyKeyCase> {};

TEST_P(AnyKeyRule, FireKeysAndMouseButtonsFinishTheScreen) {
    const AnyKeyCase& c = GetParam();
    Screen a("A", log);
    a.bAnyKeyCloses = true;
    stack->pushContext(&a);
    tick();
    if (c.dik)
        plat::null::setKey(c.dik, true);
    if (c.button >= 0)
        plat::null::setMouseButton(c.button, true);
    tick();
    EXPECT_EQ(a.bDone, c.closes);
}

INSTANTIATE_TEST_SUITE_P(Inputs, AnyKeyRule,
                         ::testing::Values(AnyKeyCase{"FirstPlayersFire", DIK_SPACE, -1, true},
                                           AnyKeyCase{"SecondPlayersFire", DIK_LSHIFT, -1, true},
                                           AnyKeyCase{"LeftButton", 0, 0, true},
                                           AnyKeyCase{"RightButton", 0, 1, true},
                                           AnyKeyCase{"OtherKey", DIK_A, -1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContextManagerTest, ANewTopOpensTheFaderAndClearsTheHoverTarget) {
    Screen a("A", log);
    auto* thing = new Everywhere;
    a.append(thing);
    stack->pushContext(&a);
    tick();
    plat::null::setMouseButton(0, true);
    tick();
    ASSERT_EQ(qel->pointerDispatcher->hoverTarget.target, thing);

    Screen b("B", log);
    stack->screenFader->target = 1;
    stack->pushContext(&b);
    tick();
    EXPECT_EQ(stack->screenFader->target, 0.0f);
    EXPECT_EQ(qel->pointerDispatcher->hoverTarget.target, nullptr);
    EXPECT_EQ(thing->codes.back(), PointerEvent::LEAVE);
    // Only the top screen is searched.
    EXPECT_EQ(qel->pointerDispatcher->underPointer.target, nullptr);
}

class PointerVisibility : public ContextManagerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PointerVisibility, TheTopDecidesOnThePointerAndTheMouseCapture) {
    const bool visible = GetParam();
    Screen a("A", log);
    a.bPointerVisible = visible;
    stack->pushContext(&a);
    tick();
    EXPECT_EQ(qel->input->bReleaseMouseAtEdges, visible);
    qel->renderablesDrawn = 0;
    render();
    EXPECT_EQ(qel->renderablesDrawn, visible ? 1 : 0); // the mouse pointer; the open fader draws nothing
}

INSTANTIATE_TEST_SUITE_P(Visible, PointerVisibility, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Shown" : "Hidden"; });

TEST_F(ContextManagerTest, TheLayersTickWithTheStack) {
    Screen a("A", log);
    stack->pushContext(&a);
    tick(); // a new top opens the fader
    stack->screenFader->target = 1;
    tick();
    EXPECT_FLOAT_EQ(stack->screenFader->level, float(kFrame));
    movePointerTo(500, 350);
    tick();
    // The pointer layer's default camera puts the field's centre at the origin.
    EXPECT_EQ(stack->mousePointer->position, D3DXVECTOR3(100, 50, 0));
}

TEST_F(ContextManagerTest, FrameRateChangesAtMostEightTimesASecond) {
    settings.bShowFrameRate = true;
    Screen a("A", log);
    stack->pushContext(&a);
    tick();
    auto shownAfter = [&](double seconds, double fps) {
        plat::null::advancePerformanceCounter(int64_t(seconds * 1e9));
        qel->fps = fps;
        render();
        return stack->fpsShown;
    };
    EXPECT_EQ(shownAfter(0.001, 60), 60.0f);
    EXPECT_EQ(shownAfter(0.1, 30), 60.0f);  // within 1/8 s of the last sample
    EXPECT_EQ(shownAfter(0.03, 30), 30.0f); // past it
    a.bHideFps = true;
    EXPECT_EQ(shownAfter(1.0, 45), 30.0f);
    settings.bShowFrameRate = false;
    a.bHideFps = false;
    EXPECT_EQ(shownAfter(1.0, 45), 30.0f);
}

TEST_F(ContextManagerTest, FrameRateGraphReadsTheHistoryBackwardsFromThisFrame) {
    qel->debugLevel = 0x04;
    settings.frameRateLimit = 80;
    qel->frameCount = 1; // the first frames reach back before the history's start
    for (int i = 0; i < 512; ++i)
        qel->fpsHistory[i] = i; // 0 ... 511
    Screen a("A", log);
    stack->pushContext(&a);
    tick();
    plat::null::clearDrawRecords();
    qel->verticesDrawn = 0;
    render();

    const std::vector<plat::null::DrawRecord> draws = plat::null::drawRecords();
    ASSERT_GE(draws.size(), 2u);
    const plat::null::DrawRecord& graph = draws[draws.size() - 2];
    const plat::null::DrawRecord& reference = draws.back();
    EXPECT_EQ(graph.type, D3DPT_LINESTRIP);
    ASSERT_EQ(graph.primitiveCount, 511u);
    ASSERT_EQ(graph.vertices.size(), 512u);
    struct Point {
        int i;
        float x, y;
        DWORD colour;
    };
    // Vertex i shows frame (frameCount - i) & 511: 1, 0, 511, 510, ...
    for (const Point& p :
         {Point{0, 400, 1 / 4 - 300, 0xFF800000}, Point{1, 399, -300, 0xFF800000},
          Point{2, 398, 511 / 4 - 300, 0xFF008000}, Point{451, -51, 62 / 4 - 300, 0xFF008000},
          Point{452, -52, 61 / 4 - 300, 0xFF008000}, Point{453, -53, 60 / 4 - 300, 0xFFC0C000},
          Point{483, -83, 30 / 4 - 300, 0xFF800000}}) {
        EXPECT_EQ(graph.vertices[p.i].x, p.x) << p.i;
        EXPECT_EQ(graph.vertices[p.i].y, p.y) << p.i;
        EXPECT_EQ(graph.vertices[p.i].diffuse, p.colour) << p.i;
    }
    EXPECT_EQ(reference.type, D3DPT_LINELIST);
    ASSERT_EQ(reference.vertices.size(), 2u);
    EXPECT_EQ(reference.vertices[0].x, 400 - 512);
    EXPECT_EQ(reference.vertices[1].x, 400);
    EXPECT_EQ(reference.vertices[0].y, 80 / 4 - 300);
    EXPECT_EQ(reference.vertices[0].diffuse, 0xFFFF0000u);
    EXPECT_GE(qel->verticesDrawn, 514);
}

TEST_F(ContextManagerTest, DeletionTakesOnlyTheScreensThatAskedToBeDeleted) {
    bool keptDeleted = false;
    bool boxDeleted = false;
    auto* kept = new Screen("A", log, &keptDeleted);
    auto* box = new Screen("Box", log, &boxDeleted);
    box->bDeleteWhenDone = true;
    stack->pushContext(kept);
    stack->pushContext(box);
    tick();
    delete stack;
    stack = nullptr;
    EXPECT_TRUE(boxDeleted);
    EXPECT_FALSE(keptDeleted);
    EXPECT_EQ(kept->parent, nullptr);
    EXPECT_EQ(log, (Log{"Box enter 1"})); // only the top was entered, and no notices at exit
    delete kept;
}

// Counts how often the frame ticks and draws it.
class CountingScreen : public Context {
public:
    void tickContents(double time, double dt) override {
        ++ticks;
        Context::tickContents(time, dt);
    }
    void renderContents() override { ++renders; }
    int ticks = 0;
    int renders = 0;
};

TEST_F(ContextManagerTest, TheEngineFrameRunsTheStackAndThePointerAndEndsOnTheQuitFlag) {
    plat::null::setSleepAdvancesClocks(true);
    CountingScreen screen;
    auto* thing = new Everywhere;
    screen.append(thing);
    stack->pushContext(&screen);
    settings.contextManager = stack;

    qel->frame(stack);
    EXPECT_EQ(screen.ticks, 1);
    EXPECT_EQ(screen.renders, 1);
    EXPECT_EQ(qel->pointerDispatcher->underPointer.target, thing);
    EXPECT_FALSE(Global::quitRequested());

    screen.bDone = true;
    qel->frame(stack);
    EXPECT_EQ(screen.ticks, 1);
    EXPECT_TRUE(Global::quitRequested());
}

TEST_F(ContextManagerTest, AnEmptyStackQuitsOnItsFirstTickAndDrawsNothing) {
    tick();
    EXPECT_TRUE(stack->bQuit);
    qel->renderablesConsidered = 0;
    render();
    EXPECT_EQ(qel->renderablesConsidered, 0);
}

} // namespace
