// Contexts on the null graphics and input backends: the class record and the
// defaults, the clock (cap, time scale, debug time keys), the deadline, the order
// of a tick and of a render with the current context and the view transform kept,
// the background clear, the pointer on the world plane and the owned camera.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Camera.h"
#include "engine/core/Context.h"
#include "engine/core/Qel.h"
#include "engine/core/Util.h"
#include "engine/media/QelInput.h"
#include "media/GraphicsFixture.h"
#include "qelplat/input_backend.h"
#include "qelplat/media_backend.h"

namespace {

using Log = std::vector<std::string>;

// Names the engine root's current context for the log lines.
std::map<const Context*, std::string> contextNames;
// The name is looked up at the moment of the call, so a line shows which context was current just
// then. A null pointer or a context missing from the map reads "none". The map is keyed by
// address, so TearDown empties it before another test can reuse one.
std::string currentName() {
    auto found = contextNames.find(theQel->currentContext);
    return found == contextNames.end() ? "none" : found->second;
}

// Notes its ticks and renders with the current context.
struct Probe : QelBase {
    // Only a reference to the log is kept, so the log has to outlive the probe.
    Probe(std::string name, Log& log) : name(std::move(name)), log(log) {}
    void tick(double time, double dt) override {
        log.push_back(format("%s tick %g %g %s", name.c_str(), time, dt, currentName().c_str()));
    }
    // Reads the view matrix back from the device instead of asking the context, so the line shows
    // what drawing would really use. _43 is the translation along z, which is enough to tell the
    // two views in the render test apart.
    void render() override {
        D3DMATRIX view{};
        theQel->graphics->dxDevice->GetTransform(D3DTS_VIEW, &view);
        log.push_back(
            format("%s render %s view z %g", name.c_str(), currentName().c_str(), double(view._43)));
    }
    std::string name;
    Log& log;
};

struct ProbeCamera : Camera {
    ProbeCamera(Log& log, bool* deleted = nullptr) : log(log), deleted(deleted) {}
    // The flag lies outside the object, so a test can still read it after the camera is gone.
    ~ProbeCamera() override {
        if (deleted)
            *deleted = true;
    }
    // The real camera tick runs first, so the pointer mapping later in the same context tick still
    // has an updated camera to work with.
    void tick(double time, double dt) override {
        Camera::tick(time, dt);
        log.push_back(format("camera tick %g %g %s", time, dt, currentName().c_str()));
    }
    void postTick(double time, double dt) override {
        log.push_back(format("camera postTick %g %g %s", time, dt, currentName().c_str()));
    }
    // The base call has to stay: it puts the camera's view on the device, and the child's "view z
    // 400" line depends on it.
    void render() override {
        Camera::render();
        log.push_back(format("camera render %s", currentName().c_str()));
    }
    Log& log;
    bool* deleted;
};

class ContextFixture : public test::GraphicsFixture {
protected:
    // The input is in the root before start() runs. The pointer reset, release mode and the frame
    // cap are set after start(), so nothing it does can replace them.
    void SetUp() override {
        plat::null::resetInput();
        GraphicsFixture::SetUp();
        input = new QelInput;
        qel().input = input;
        start();
        input->resetPointer();
        qel().releaseMode = true;
        // The tests that keep this cap use frames of at most 0.5, so their steps arrive uncut. The
        // clock table sets its own cap.
        qel().maxFrameDuration = 0.5;
    }
    // The current context may point at a test's local object, so it is cleared here. The root's
    // input pointer is cleared before the base teardown, which therefore can't reach the deleted
    // input.
    void TearDown() override {
        contextNames.clear();
        qel().currentContext = nullptr;
        delete input;
        input = nullptr;
        qel().input = nullptr;
        GraphicsFixture::TearDown();
        plat::null::resetInput();
    }

    Qel& qel() { return *root.root; }

    // One frame of the engine's clock.
    void frame(double delta) {
        // The old clock has to be saved before it is advanced. The difference between the two is
        // the frame length a context's tick works from; in the other order it would be zero.
        qel().timer.prevClock = qel().timer.clock;
        qel().timer.clock += delta;
    }

    QelInput* input = nullptr;
};

TEST_F(ContextFixture, ContextAndCameraAreRegisteredUnderQelBaseWithFactories) {
    for (RuntimeClass* record : {Context::staticClass(), Camera::staticClass()}) {
        ASSERT_NE(record, nullptr);
        SCOPED_TRACE(record->name);
        ASSERT_NE(record->parent, nullptr);
        EXPECT_EQ(record->parent->name, "QelBase");
        auto* made = static_cast<QelBase*>(record->create());
        ASSERT_NE(made, nullptr);
        // Compares addresses, not names: an object from the factory must report the very record
        // that made it.
        EXPECT_EQ(made->getClass(), record);
        delete made;
    }
    EXPECT_EQ(Context::staticClass()->name, "Context");
    EXPECT_EQ(Camera::staticClass()->name, "Camera");
}

TEST_F(ContextFixture, TheFactoryMakesAContextWithItsDefaults) {
    auto* context = static_cast<Context*>(Context::staticClass()->create());
    ASSERT_NE(context, nullptr);
    EXPECT_FALSE(context->bDone);
    EXPECT_FALSE(context->bDeleteWhenDone);
    EXPECT_TRUE(context->bEscapeCloses);
    EXPECT_FALSE(context->bAnyKeyCloses);
    EXPECT_FALSE(context->bConfirmEscape);
    EXPECT_TRUE(context->bPointerVisible);
    EXPECT_FALSE(context->bHideFps);
    EXPECT_EQ(context->deadline, 0.0);
    EXPECT_EQ(uint32_t(context->backgroundColour), 0u);
    EXPECT_EQ(context->front, nullptr);
    EXPECT_EQ(context->rear, nullptr);
    EXPECT_EQ(context->customPointer, nullptr);
    EXPECT_EQ(context->clock, 0.0);
    EXPECT_EQ(context->dt, 0.0);
    EXPECT_EQ(context->timeScale, 1.0);
    EXPECT_EQ(context->pointerPosition, D3DXVECTOR3(0, 0, 0));
    ASSERT_NE(context->camera, nullptr);
    // The default eye position. It is the source of the "view z 400" that the render test expects
    // for the child.
    EXPECT_EQ(context->camera->position, D3DXVECTOR3(0, 0, -400));
    EXPECT_TRUE(context->bFirstEnter);
    delete context;
}

// One frame and the step it must give. The debug key factor applies first, then the cap, then the
// time scale, so a scaled step may be longer than the cap.
struct ClockCase {
    const char* name;
    double delta;
    double cap;
    double timeScale;
    int heldKey; // 0 none
    bool releaseMode;
    double dt;
};
// googletest prints a parameter through this operator, so a failure shows the case's name instead
// of raw bytes.
std::ostream& operator<<(std::ostream& out, const ClockCase& c) {
    return out << c.name;
}

class ContextClockTest : public ContextFixture, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ContextClockTest, StepIsTheFrameCappedThenScaled) {
    const ClockCase& c = GetParam();
    qel().maxFrameDuration = c.cap;
    qel().releaseMode = c.releaseMode;
    // The high bit of a key's state byte marks the key as held down, as in DirectInput.
    if (c.heldKey)
        input->keyState[c.heldKey] = 0x80;
    Context context;
    context.timeScale = c.timeScale;
    // Starting away from zero shows that the step is added to the clock and doesn't replace it.
    context.clock = 10.0;
    frame(c.delta);
    context.tick(999.0, 999.0); // the arguments are not used
    EXPECT_DOUBLE_EQ(context.dt, c.dt);
    EXPECT_DOUBLE_EQ(context.clock, 10.0 + c.dt);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, ContextClockTest,
    ::testing::Values(ClockCase{"long frame capped then doubled", 0.8, 0.5, 2.0, 0, true, 1.0},
                      ClockCase{"short frame", 0.125, 0.5, 1.0, 0, true, 0.125},
                      ClockCase{"half speed", 0.25, 0.5, 0.5, 0, true, 0.125},
                      ClockCase{"stopped", 0.25, 0.5, 0.0, 0, true, 0.0},
                      ClockCase{"F11 fast then capped", 0.25, 0.5, 1.0, DIK_F11, false, 0.5},
                      ClockCase{"F11 fast", 0.05, 0.5, 1.0, DIK_F11, false, 0.25},
                      ClockCase{"F10 slow", 0.25, 0.5, 2.0, DIK_F10, false, 0.05},
                      ClockCase{"time keys off in release mode", 0.25, 0.5, 1.0, DIK_F11, true, 0.25}));

// Both contexts exist through both frames, but a context adds time only in its own tick. The
// ticked one reaches 0.25 + 0.125 = 0.375 and its step is the last frame alone; the other stays at
// zero.
TEST_F(ContextFixture, ClockAdvancesOnlyWhileTicked) {
    Context ticked;
    Context covered;
    frame(0.25);
    ticked.tick(0, 0);
    frame(0.125);
    ticked.tick(0, 0);
    EXPECT_DOUBLE_EQ(ticked.clock, 0.375);
    EXPECT_DOUBLE_EQ(ticked.dt, 0.125);
    EXPECT_EQ(covered.clock, 0.0);
}

TEST_F(ContextFixture, DeadlineIsDoneOnceTheClockIsPastIt) {
    Context context;
    context.deadline = 3.0;
    // Six steps of 0.5 give exactly 3.0, because these values have no rounding error in binary.
    // That is why the clock can be compared for equality and the boundary itself tested.
    for (int i = 0; i < 6; ++i) {
        frame(0.5);
        context.tick(0, 0);
    }
    EXPECT_EQ(context.clock, 3.0);
    EXPECT_FALSE(context.bDone); // exactly at the deadline
    frame(0.5);
    context.tick(0, 0);
    EXPECT_TRUE(context.bDone);

    Context endless; // deadline 0: none
    // The clock reaches 2.0, well past a deadline of 0, so zero has to be treated as "no deadline"
    // and not compared like other values.
    for (int i = 0; i < 4; ++i) {
        frame(0.5);
        endless.tick(0, 0);
    }
    EXPECT_FALSE(endless.bDone);
}

// A context with a noting camera, a front, a child and a rear, inside another
// context that is current.
struct Scene {
    Scene() {
        contextNames = {{&outer, "outer"}, {&context, "ctx"}};
        // The context owns the camera it was built with, so that one is deleted before the pointer
        // is replaced; otherwise it would leak.
        delete context.camera;
        context.camera = new ProbeCamera(log);
        context.front = &front;
        context.rear = &rear;
        context.addChild(&child);
        // With another context current beforehand, the log can show both the switch to "ctx" and
        // the return to "outer".
        theQel->currentContext = &outer;
    }
    // The child is a member here and is destroyed before the context, as members go in reverse
    // order. It is taken out first so that the context is not left with a dangling child.
    ~Scene() { context.removeChild(&child); }

    // Declared first and so destroyed last: the probes hold references to it, and so does the
    // camera that the context deletes.
    Log log;
    Context outer;
    Context context;
    Probe front{"front", log};
    Probe child{"child", log};
    Probe rear{"rear", log};
};

TEST_F(ContextFixture, TickRunsFrontCameraContentsAndRearAsTheCurrentContext) {
    Scene scene;
    Context& context = scene.context;

    frame(0.25);
    context.tick(0, 0);
    frame(0.125);
    context.tick(0, 0);

    // The front runs before the context advances its clock, so it sees 0 and then 0.25, one tick
    // behind the others. The camera and the child run with "ctx" current and the new time. The
    // rear also gets the new time, but only after "outer" is current again.
    const Log expected = {
        "front tick 0 0 outer", // with the clock and step of the previous tick
        "camera tick 0.25 0.25 ctx",  "child tick 0.25 0.25 ctx",        "camera postTick 0.25 0.25 ctx",
        "rear tick 0.25 0.25 outer",  "front tick 0.25 0.25 outer",      "camera tick 0.375 0.125 ctx",
        "child tick 0.375 0.125 ctx", "camera postTick 0.375 0.125 ctx", "rear tick 0.375 0.125 outer",
    };
    EXPECT_EQ(scene.log, expected);
    EXPECT_EQ(qel().currentContext, &scene.outer);
}

TEST_F(ContextFixture, RenderKeepsTheViewAndTheCurrentContext) {
    Scene scene;
    Context& context = scene.context;

    IDirect3DDevice8* device = graphics->dxDevice;
    D3DXMATRIX marker;
    // Scaling by 2, 3 and 4 with a z offset of 7 makes a matrix unlike the camera's view, so the
    // full comparison at the end catches a view that was not put back.
    D3DXMatrixScaling(&marker, 2, 3, 4);
    marker._43 = 7;
    device->SetTransform(D3DTS_VIEW, &marker);

    context.renderFrame();

    // The view is already restored when the rear renders, not just when the whole render ends: the
    // z offset goes 7, 400, 7.
    const Log expected = {
        "front render outer view z 7",
        "camera render ctx",
        "child render ctx view z 400", // the camera's view: the eye at z -400
        "rear render outer view z 7",
    };
    EXPECT_EQ(scene.log, expected);
    D3DMATRIX after{};
    device->GetTransform(D3DTS_VIEW, &after);
    EXPECT_EQ(D3DXMATRIX(after), marker);
    EXPECT_EQ(qel().currentContext, &scene.outer);
}

TEST_F(ContextFixture, TickFrameAndRenderFrameGoThroughTickAndRender) {
    struct Noting : Context {
        explicit Noting(Log& log) : log(log) {}
        void tick(double time, double dt) override { log.push_back(format("tick %g %g", time, dt)); }
        void render() override { log.push_back("render"); }
        Log& log;
    };
    Log log;
    Noting context(log);
    // The arguments must arrive in the overridden tick unchanged.
    context.tickFrame(1.5, 0.25);
    context.renderFrame();
    EXPECT_EQ(log, (Log{"tick 1.5 0.25", "render"}));
}

TEST_F(ContextFixture, BackgroundColourClearsOnlyTheRenderTarget) {
    struct Case {
        uint32_t colour;
        std::vector<std::string> clears;
    };
    // In each expected call the flag 0x1 is D3DCLEAR_TARGET alone, so the depth and stencil
    // buffers are left as they were. Zero means no clear at all, while opaque black, 0xFF000000,
    // does clear.
    const Case cases[] = {
        {0, {}},
        {0xFF000000, {"Clear(0,0x1,0xff000000)"}},
        {0xFF102030, {"Clear(0,0x1,0xff102030)"}},
        {0x00000001, {"Clear(0,0x1,0x00000001)"}}, // any non-zero value, even transparent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.colour);
        Context context;
        context.backgroundColour = c.colour;
        // Emptied after the context is built and just before it renders, so only calls made by
        // this render are compared.
        plat::null::clearDeviceCalls();
        context.render();
        std::vector<std::string> clears;
        for (const std::string& call : plat::null::deviceCalls())
            if (call.rfind("Clear(", 0) == 0)
                clears.push_back(call);
        EXPECT_EQ(clears, c.clears);
    }
}

TEST_F(ContextFixture, PointerFollowsTheInputOnTheWorldPlane) {
    Context context;
    // The field is 800 by 600, so its centre maps to the world origin under the default camera.
    input->pointerPosition = D3DXVECTOR3(400, 300, 0); // the centre of the field
    frame(0.125);
    context.tick(0, 0);
    EXPECT_EQ(context.pointerPosition, D3DXVECTOR3(0, 0, 0));

    input->pointerPosition = D3DXVECTOR3(410, 290, 0);
    frame(0.125);
    context.tick(0, 0);
    // Ten units right of the centre and ten less in y give (10, -10): in this view one pointer
    // unit is one world unit on the z = 0 plane, and y keeps its direction.
    EXPECT_EQ(context.pointerPosition, D3DXVECTOR3(10, -10, 0));
    EXPECT_EQ(context.previousPointerPosition, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(context.pointerDelta, D3DXVECTOR3(10, -10, 0));

    // The camera moved this tick is the one the pointer is mapped through.
    context.camera->target = D3DXVECTOR3(100, 50, 0);
    frame(0.125);
    context.tick(0, 0);
    // The input stayed at (410, 290), so the change comes from the camera alone: (10, -10) plus
    // the target (100, 50) gives (110, 40). Mapping through the camera before its tick would still
    // give (10, -10).
    EXPECT_EQ(context.pointerPosition, D3DXVECTOR3(110, 40, 0));
    EXPECT_EQ(context.pointerDelta, D3DXVECTOR3(100, 50, 0));
}

TEST_F(ContextFixture, TheCameraIsOwnedAndOptional) {
    Log log;
    bool deleted = false;
    {
        Context context;
        // The camera from the constructor is deleted by hand, since the context will only delete
        // the one it holds at the end.
        delete context.camera;
        context.camera = new ProbeCamera(log, &deleted);
    }
    EXPECT_TRUE(deleted);

    // Without a camera the clock runs and the pointer stays.
    Context context;
    delete context.camera;
    context.camera = nullptr;
    // Away from the centre on purpose: with a camera this would map to a point off the origin, so
    // a pointer still at zero shows that the mapping was skipped.
    input->pointerPosition = D3DXVECTOR3(10, 10, 0);
    frame(0.25);
    context.tick(0, 0);
    context.render();
    EXPECT_EQ(context.clock, 0.25);
    EXPECT_EQ(context.pointerPosition, D3DXVECTOR3(0, 0, 0));
}

} // namespace
