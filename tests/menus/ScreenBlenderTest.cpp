// The screen bases: the blending camera playing its moves in child order with their
// delays and curves, dropping the moves an arrived move makes redundant, jumping with
// setPosition and rolling in a shake; the registered blending screen running its
// camera; and a menu screen drawn between its backdrop and the layer after it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/RuntimeClass.h"
#include "engine/media/QelGraphics.h"
#include "game/menus/ContextBlender.h"
#include "game/menus/ContextMenu.h"
#include "game/objects/TimedCamera.h"
#include "menus/ScreenFixture.h"

namespace {

// Tests the blending camera mostly by itself: moves are added as children with a target, a
// duration, a curve and a delay, and postTick is called by hand in quarter seconds. Each move
// blends from the result of the ones before it, so the position after a frame depends on the child
// order and on the time each has run. The last two tests go through the screen stack instead,
// where the frames come from the fixture and a screen's own time scale applies.
class ScreenBlenderTest : public test::ScreenFixture {
protected:
    // The camera is made once the fixture is up and, in TearDown, destroyed before the fixture
    // goes down, moves included.
    void SetUp() override {
        ScreenFixture::SetUp();
        camera = std::make_unique<ContextBlenderCamera>();
    }
    void TearDown() override {
        camera.reset();
        ScreenFixture::TearDown();
    }
    // The depth is the camera's rest depth of -400, so a blend shows up in x and y only. The
    // camera holds the move from here on and may drop it, so the returned pointer is good for
    // comparing, not for later use.
    TimedCamera* addMove(float x, float y, double duration, int curve = 0, double delay = 0) {
        auto* move = new TimedCamera;
        move->position = D3DXVECTOR3(x, y, -400);
        move->duration = duration;
        move->curve = curve;
        move->delay = delay;
        camera->addMove(move);
        return move;
    }
    // Frames of a quarter second.
    void run(double seconds) {
        // Quarters add up exactly in binary, so the number of frames is certain: 1.5 seconds are
        // six frames, with no seventh from rounding.
        for (double t = 0; t < seconds; t += 0.25)
            camera->postTick(0, 0.25);
    }

    std::unique_ptr<ContextBlenderCamera> camera;
};

TEST_F(ScreenBlenderTest, AtRestTheEyeIsThePositionWithTheTexelAlignment) {
    EXPECT_EQ(camera->restPosition, D3DXVECTOR3(0, 0, -400));
    // Fractions are used on purpose. The eye is the position moved by half a unit, +0.5 in x and
    // -0.5 in y: 10.75 becomes 11.25 and 3.25 becomes 2.75. The look-at point gets the same shift,
    // so the view stays straight ahead.
    camera->setPosition(10.75f, 3.25f, -300);
    camera->postTick(0, 0.25);
    EXPECT_EQ(camera->position, D3DXVECTOR3(10.75f, 3.25f, -300));
    EXPECT_EQ(camera->eye, D3DXVECTOR3(11.25f, 2.75f, -300)); // not truncated to whole units
    EXPECT_EQ(camera->lookAt, D3DXVECTOR3(11.25f, 2.75f, 0));
}

TEST_F(ScreenBlenderTest, TwoMovesBlendAndTheFirstGoesOnceTheSecondArrives) {
    addMove(100, 0, 1.0);
    addMove(100, 200, 2.0);
    // The first move arrived after one second but stays as the starting point of the second. That
    // one has run 1.5 of its 2 seconds, so y is 0.75 x 200 = 150.
    run(1.5);
    EXPECT_EQ(camera->position, D3DXVECTOR3(100, 150, -400)); // between the two targets
    EXPECT_EQ(camera->count(), 2u);
    // Now the second has arrived and covers the first completely, which can be dropped without a
    // jump.
    run(0.5);
    EXPECT_EQ(camera->position, D3DXVECTOR3(100, 200, -400));
    EXPECT_EQ(camera->target.x, 100);
    EXPECT_EQ(camera->target.y, 200);
    EXPECT_EQ(camera->target.z, 0); // the look-at depth stays
    EXPECT_EQ(camera->count(), 1u);
}

TEST_F(ScreenBlenderTest, AnArrivedMoveDropsADelayedOneBeforeIt) {
    // Would wait ten seconds before starting. The later move arrives after one second and decides
    // the position alone, so the waiting one goes without ever having run.
    addMove(0, 500, 1.0, 0, 10.0);
    TimedCamera* second = addMove(40, 0, 1.0);
    run(1.0);
    EXPECT_EQ(camera->count(), 1u);
    // The count alone would not tell which of the two was kept.
    EXPECT_EQ(static_cast<BasicLink*>(second), camera->firstChild);
    EXPECT_EQ(camera->position, D3DXVECTOR3(40, 0, -400));
}

// At half time curve 1 has covered 0.5 x 0.5 = 0.25 of the way (slow start), curve 2 has covered 1
// - 0.25 = 0.75 (fast start), and curve 3 the square root of 0.5, about 0.71.
struct CurveCase {
    int curve;
    float halfway; // share of the way after half the duration
};

// A fixture of its own, because a parameterised test needs the parameter interface; the camera and
// the helpers are inherited.
class ScreenBlenderCurve : public ScreenBlenderTest, public ::testing::WithParamInterface<CurveCase> {};

TEST_P(ScreenBlenderCurve, ADelayedMoveWaitsThenEasesAlongItsCurve) {
    addMove(0, 100, 1.0, GetParam().curve, 0.5);
    run(0.5);
    EXPECT_EQ(camera->position.y, 0); // the frame that ends the delay adds nothing
    // Half of the one-second duration, counted from the end of the delay: with curve 1 y is now
    // 25.
    run(0.5);
    EXPECT_NEAR(camera->position.y, 100 * GetParam().halfway, 1e-3);
    run(0.5);
    EXPECT_NEAR(camera->position.y, 100, 1e-3);
}

// The names are built from the curve number and must differ from each other, so a curve can be
// listed only once.
INSTANTIATE_TEST_SUITE_P(Curves, ScreenBlenderCurve,
                         ::testing::Values(CurveCase{0, 0.5f}, CurveCase{1, 0.25f}, CurveCase{2, 0.75f},
                                           CurveCase{3, std::sqrt(0.5f)}, CurveCase{5, 0.5f}),
                         [](const auto& info) { return "Curve" + std::to_string(info.param.curve); });

TEST_F(ScreenBlenderTest, SetPositionJumpsAndDropsEveryMove) {
    addMove(100, 100, 1.0);
    // Still in its delay when the jump comes, while the first is under way, so both kinds are seen
    // to go.
    addMove(-100, 0, 2.0, 0, 1.0);
    run(0.5);
    camera->setPosition(7, 8, -200);
    EXPECT_EQ(camera->count(), 0u);
    EXPECT_EQ(camera->position, D3DXVECTOR3(7, 8, -200));
    EXPECT_EQ(camera->target.x, 7);
    EXPECT_EQ(camera->target.y, 8);
    // Another second of frames shows that nothing is left to pull the camera away.
    run(1.0);
    EXPECT_EQ(camera->position, D3DXVECTOR3(7, 8, -200));
}

TEST_F(ScreenBlenderTest, AShakeRollsWithAFallingAmplitudeAndEndsLevel) {
    // The roll is cos(32 t) x (time left) x strength, so at the start it is 1 x 1.5 x 0.05 =
    // 0.075.
    camera->shake(0.05, 1.5);
    // A frame of no length works out the roll without moving the shake on.
    camera->postTick(0, 0);
    EXPECT_FLOAT_EQ(camera->roll, 0.075f); // at its very start
    for (double t = 0.25; t <= 1.25; t += 0.25) {
        camera->postTick(0, 0.25);
        EXPECT_FLOAT_EQ(camera->roll, float(std::cos(t * 32) * (1.5 - t) * 0.05)) << t;
    }
    // Runs well past the end. The elapsed time stops at the duration and the roll is exactly zero,
    // so no slight tilt remains.
    run(1.0);
    EXPECT_EQ(camera->shakeElapsed, 1.5);
    EXPECT_EQ(camera->roll, 0.0f);
}

TEST_F(ScreenBlenderTest, ANewShakeReplacesARunningOne) {
    camera->shake(1.0, 10.0);
    run(1.0);
    camera->shake(0.5, 2.0);
    EXPECT_EQ(camera->shakeElapsed, 0.0);
    // The new shake starts at 1 x 2.0 x 0.5 = 1.0. Anything left of the old one, which had nine
    // seconds to go, would change that value.
    camera->postTick(0, 0);
    EXPECT_FLOAT_EQ(camera->roll, 1.0f);
}

TEST_F(ScreenBlenderTest, TheRegisteredScreenRunsItsMovesWithItsOwnClock) {
    RuntimeClass* record = ContextBlender::staticClass();
    EXPECT_EQ(record->name, "ContextBlender");
    EXPECT_EQ(record->parent, Context::staticClass());
    // The record makes the object and the test owns it, so it has to be off the stack before the
    // pointer goes out of scope.
    std::unique_ptr<ContextBlender> screen(static_cast<ContextBlender*>(record->create()));
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(dynamic_cast<ContextBlenderCamera*>(screen->camera), nullptr);

    auto* move = new TimedCamera;
    move->position = D3DXVECTOR3(64, 0, -400);
    move->curve = 0;
    // The duration is left at its default; half of the way after half a second shows that it is
    // one second.
    screen->blenderCamera()->addMove(move);
    // The sixteen frames last 1/64 second each; doubled, they make 0.5 on the screen's clock, and
    // half of 64 is 32.
    screen->timeScale = 2.0;
    stack->pushContext(screen.get());
    for (int i = 0; i < 16; ++i)
        tickStack(); // a quarter second of frames, half a second of the screen's clock
    EXPECT_DOUBLE_EQ(screen->clock, 0.5);
    EXPECT_FLOAT_EQ(screen->camera->position.x, 32);
    EXPECT_FLOAT_EQ(screen->camera->eye.x, 32.5f);
    // The stack would otherwise keep a pointer to a screen that the unique pointer is about to
    // delete.
    stack->remove(screen.get());
}

// Notes its name in a shared log when ticked and drawn.
class Recorder : public QelBase {
public:
    // Keeps a reference to the log, so the log must outlive the recorder.
    Recorder(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}
    void tick(double, double) override { log.push_back("tick " + name); }
    void render() override { log.push_back("draw " + name); }
    std::string name;
    std::vector<std::string>& log;
};

TEST_F(ScreenBlenderTest, AMenuScreenRunsBetweenItsBackdropAndTheLayerAfterIt) {
    // Declared before the screens, so it is still there when they and their recorders are
    // destroyed.
    std::vector<std::string> log;
    Context backdrop;
    backdrop.append(new Recorder("backdrop", log));
    ContextMenu layer;
    layer.append(new Recorder("layer", log));
    auto* menu = new ContextMenu;
    menu->bDeleteWhenDone = true;
    // Only the menu is pushed. The other two screens are ticked and drawn through its front and
    // rear links and never count as entries of the stack.
    menu->front = &backdrop;
    menu->rear = &layer;
    menu->append(new Recorder("menu", log));
    stack->pushContext(menu);

    tickStack();
    // Direct3D accepts drawing only between BeginScene and EndScene, and the stack is called here
    // without the frame loop that would do this.
    qel->graphics->dxDevice->BeginScene();
    stack->renderFrame();
    qel->graphics->dxDevice->EndScene();
    EXPECT_EQ(log, (std::vector<std::string>{"tick backdrop", "tick menu", "tick layer", "draw backdrop",
                                             "draw menu", "draw layer"}));
    menu->bDone = true;
    tickStack(); // deleted by the stack
    EXPECT_EQ(stack->count(), 0u);
}

} // namespace
