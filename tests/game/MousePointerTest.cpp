// The software mouse pointer: it stands at the pointer of the context it is ticked
// in, runs through its frames while a mouse button is held and back when released,
// and cannot exist without its texture.
#include <gtest/gtest.h>

#include "engine/core/Context.h"
#include "game/objects/MousePointer.h"
#include "support/ScreenStackFixture.h"

namespace {

class MousePointerTest : public test::ScreenStackFixture {
protected:
    void TearDown() override {
        delete layer;
        ScreenStackFixture::TearDown();
    }
    // A layer holding a new pointer.
    MousePointer* makePointer() {
        layer = new Context;
        pointer = new MousePointer;
        layer->append(pointer);
        return pointer;
    }
    void tick(double seconds = kFrame) {
        advance(seconds);
        layer->tickFrame(0, 0);
    }
    // The frame the pointer shows.
    size_t frame() const {
        for (size_t i = 0; i < pointerFrames->skins.size(); ++i)
            if (pointer->pSkin == pointerFrames->skins[i])
                return i;
        return size_t(-1);
    }

    Context* layer = nullptr;
    MousePointer* pointer = nullptr;
};

TEST_F(MousePointerTest, FollowsThePointerOfItsContext) {
    makePointer();
    EXPECT_EQ(frame(), 0u);
    movePointerTo(500, 250);
    tick();
    EXPECT_EQ(pointer->position, D3DXVECTOR3(100, -50, 0));
    movePointerTo(0, 600);
    tick();
    EXPECT_EQ(pointer->position, D3DXVECTOR3(-400, 300, 0));
}

// With four frames: held for a time, then released for a time.
struct PressCase {
    const char* name;
    int button;
    int heldFrames;     // of 1/64 s
    int releasedFrames; // after that
    float level;
    size_t frame;
};

class PressRamp : public MousePointerTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(PressRamp, PressingRunsThroughTheFramesInAnEighthOfASecond) {
    const PressCase& c = GetParam();
    usePointerFrames(4);
    makePointer();
    plat::null::setMouseButton(c.button, true);
    for (int i = 0; i < c.heldFrames; ++i)
        tick();
    plat::null::setMouseButton(c.button, false);
    for (int i = 0; i < c.releasedFrames; ++i)
        tick();
    EXPECT_FLOAT_EQ(pointer->pressLevel, c.level);
    EXPECT_EQ(frame(), c.frame);
}

INSTANTIATE_TEST_SUITE_P(Cases, PressRamp,
                         ::testing::Values(PressCase{"Tapped", 0, 0, 1, 0.125f, 0}, // a tap between reads counts once
                                           PressCase{"TappedThenReleased", 0, 0, 2, 0.0f, 0},
                                           PressCase{"HalfPressed", 0, 4, 0, 0.5f, 1},
                                           PressCase{"FullyPressed", 0, 8, 0, 1.0f, 3},
                                           PressCase{"HeldLonger", 0, 20, 0, 1.0f, 3},
                                           PressCase{"RightButton", 1, 8, 0, 1.0f, 3},
                                           PressCase{"MiddleButtonDoesNot", 2, 8, 0, 0.0f, 0},
                                           PressCase{"ReleasingRunsBack", 0, 8, 3, 0.625f, 1},
                                           PressCase{"ReleasedAgain", 0, 8, 12, 0.0f, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MousePointerTest, AOneFrameTextureAlwaysShowsThatFrame) {
    makePointer();
    plat::null::setMouseButton(0, true);
    for (int i = 0; i < 10; ++i)
        tick();
    EXPECT_EQ(pointer->pressLevel, 1.0f);
    EXPECT_EQ(frame(), 0u);
}

TEST_F(MousePointerTest, WithoutItsTextureTheProgramEnds) {
    qel->resourceManager->map.erase("mousePointer");
    EXPECT_EXIT(new MousePointer, ::testing::ExitedWithCode(255), "Could not find resource 'mousePointer'.");
}

} // namespace
