// The camera on the null graphics backend: the start at -fovWidth / 2, the
// truncated and aligned eye, the look-at view matrix with and without roll, the
// visible rectangle and the screen-to-world mapping, which agree at the corners
// of the screen.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Camera.h"
#include "engine/core/Qel.h"
#include "media/GraphicsFixture.h"

namespace {

// Runs each test on a started graphics fixture, because a Camera takes its field width and texel
// alignment from the graphics object and render writes its matrix to the device.
class CameraTest : public test::GraphicsFixture {
protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        start();
    }

    // Reads the view transform back from the device, so the tests check what render really set and
    // not a value kept in the camera.
    D3DXMATRIX deviceView() {
        D3DMATRIX view{};
        graphics->dxDevice->GetTransform(D3DTS_VIEW, &view);
        return D3DXMATRIX(view);
    }
};

void expectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void expectNear(const D3DXMATRIX& actual, const D3DXMATRIX& expected) {
    // Compares cell by cell, and a failure names the row and column that differ.
    for (unsigned row = 0; row < 4; ++row)
        for (unsigned col = 0; col < 4; ++col)
            EXPECT_NEAR(actual(row, col), expected(row, col), 1e-5f) << "row " << row << " col " << col;
}

TEST_F(CameraTest, StartsHalfTheFieldWidthInFrontOfTheOriginWithItsEyeAligned) {
    Camera camera;
    // The fixture's field is 800 wide, so the start is at z = -800 / 2 = -400.
    EXPECT_EQ(camera.position, D3DXVECTOR3(0, 0, -400));
    EXPECT_EQ(camera.target, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(camera.roll, 0.0f);
    // Computed once by construction, with the default alignment (0.5, -0.5).
    EXPECT_EQ(camera.eye, D3DXVECTOR3(0.5f, -0.5f, -400));
    EXPECT_EQ(camera.lookAt, D3DXVECTOR3(0.5f, -0.5f, 0));

    // The width is read while a camera is constructed, so a second camera is needed to see the
    // change: -1000 / 2 = -500.
    graphics->fovWidth = 1000;
    Camera wide;
    EXPECT_EQ(wide.position.z, -500.0f);
}

TEST_F(CameraTest, TickTruncatesTowardZeroAndAddsTheTexelAlignment) {
    struct Case {
        float position;
        float eyeX;
        float eyeY;
    };
    // Alignment (0.5, -0.5).
    const Case cases[] = {
        {10.7f, 10.5f, 9.5f}, {-10.7f, -9.5f, -10.5f}, {0.2f, 0.5f, -0.5f},
        {-0.2f, 0.5f, -0.5f}, {3.0f, 3.5f, 2.5f},
    };
    // For -10.7 the fraction is dropped to give -10, then 0.5 is added for x and -0.5 for y: -9.5
    // and -10.5. The case -0.2 separates truncation from rounding down: it becomes 0 and so 0.5,
    // where rounding down would give -0.5. The z values carry fractions to show that they pass
    // through unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << c.position);
        Camera camera;
        camera.position = D3DXVECTOR3(c.position, c.position, -123.25f);
        camera.target = D3DXVECTOR3(c.position, c.position, 17.75f);
        camera.tick(0, 0);
        EXPECT_EQ(camera.eye, D3DXVECTOR3(c.eyeX, c.eyeY, -123.25f));
        EXPECT_EQ(camera.lookAt, D3DXVECTOR3(c.eyeX, c.eyeY, 17.75f));
    }

    graphics->texelAlignment = D3DXVECTOR3(0.0f, 0.25f, 9.0f); // z is never added
    Camera camera;
    camera.position = D3DXVECTOR3(10.7f, -10.7f, -400);
    camera.tick(0, 0);
    // With alignment (0, 0.25) the position (10.7, -10.7) truncates to (10, -10) and ends at (10,
    // -9.75).
    EXPECT_EQ(camera.eye, D3DXVECTOR3(10.0f, -9.75f, -400));
}

TEST_F(CameraTest, RenderSetsTheLeftHandedLookAtView) {
    Camera camera;
    camera.render();
    // Axes unchanged; the eye (0.5, -0.5, -400) moved to the origin.
    expectNear(deviceView(), D3DXMATRIX(1, 0, 0, 0, //
                                        0, 1, 0, 0, //
                                        0, 0, 1, 0, //
                                        -0.5f, 0.5f, 400, 1));

    // A quarter turn of roll: up is +x, so world +x shows as view +y and world +y as
    // view -x.
    camera.roll = 1.5707964f;
    // No tick is needed in between, since render reads the roll directly.
    camera.render();
    expectNear(deviceView(), D3DXMATRIX(0, 1, 0, 0,  //
                                        -1, 0, 0, 0, //
                                        0, 0, 1, 0,  //
                                        -0.5f, -0.5f, 400, 1));

    // Looking from (100.5, 49.5, -200) at (100.5, 49.5, 0) after the tick.
    camera.roll = 0;
    camera.position = D3DXVECTOR3(100, 50, -200);
    camera.target = D3DXVECTOR3(100, 50, 0);
    // Moves the eye and the look-at point to the new position and target. render works from those
    // two, so without this call it would still use the values from construction.
    camera.tick(0, 0);
    camera.render();
    const D3DXMATRIX view = deviceView();
    expectNear(view, D3DXMATRIX(1, 0, 0, 0, //
                                0, 1, 0, 0, //
                                0, 0, 1, 0, //
                                -100.5f, -49.5f, 200, 1));
    D3DXVECTOR3 seen;
    const D3DXVECTOR3 target(100.5f, 49.5f, 0);
    // The point looked at must land on the view axis, at a depth equal to its distance of 200 from
    // the eye.
    D3DXVec3TransformCoord(&seen, &target, &view);
    expectNear(seen, D3DXVECTOR3(0, 0, 200));
}

TEST_F(CameraTest, VisibleRectShowsTheWholeFieldAtDepthZero) {
    Camera camera;
    const Rect field = camera.visibleRect(0);
    EXPECT_EQ(field.x0, -400.0f); // left
    EXPECT_EQ(field.y0, 300.0f);  // top
    EXPECT_EQ(field.x1, 400.0f);  // right
    EXPECT_EQ(field.y1, -300.0f); // bottom

    camera.target = D3DXVECTOR3(100, 50, 0);
    const Rect deeper = camera.visibleRect(400); // twice as far from the eye
    // The target was moved without a tick and the rectangle is already centred on it. Depth 400
    // lies 800 from the camera, twice the distance of the plane at 0, so the half sizes double to
    // 800 and 600: 100 - 800 = -700 on the left and 50 + 600 = 650 at the top.
    EXPECT_EQ(deeper.x0, -700.0f);
    EXPECT_EQ(deeper.y0, 650.0f);
    EXPECT_EQ(deeper.x1, 900.0f);
    EXPECT_EQ(deeper.y1, -550.0f);
}

TEST_F(CameraTest, ScreenCentreMapsToTheTarget) {
    Camera camera;
    expectNear(camera.screenToWorld(400, 300, 0), D3DXVECTOR3(0, 0, 0));
    // At depth 0 one screen pixel is one world unit, and screen y and world y grow together: ten
    // pixels less in y gives -10.
    expectNear(camera.screenToWorld(410, 290, 0), D3DXVECTOR3(10, -10, 0));

    camera.target = D3DXVECTOR3(100, 50, 0);
    // Only the target moves, so the camera now looks at it from the side; the screen centre must
    // still map to the target at its own depth.
    camera.tick(0, 0);
    expectNear(camera.screenToWorld(400, 300, 0), D3DXVECTOR3(100, 50, 0));
}

TEST_F(CameraTest, ScreenCornersMapToTheVisibleRectangle) {
    struct Case {
        D3DXVECTOR3 position;
        D3DXVECTOR3 target;
    };
    const Case cases[] = {
        {D3DXVECTOR3(0, 0, -400), D3DXVECTOR3(0, 0, 0)},
        {D3DXVECTOR3(100, 50, -200), D3DXVECTOR3(100, 50, 0)}, // closer: half the field
        {D3DXVECTOR3(-30, 20, -800), D3DXVECTOR3(-30, 20, 0)}, // farther: twice the field
    };
    // Each camera looks straight ahead, so distance alone sets the scale. At z = -200 the half
    // sizes are 200 and 150, which around (100, 50) gives x from -100 to 300 and y from -100 to
    // 200.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "camera z " << c.position.z);
        Camera camera;
        camera.position = c.position;
        camera.target = c.target;
        camera.tick(0, 0);
        const Rect view = camera.visibleRect(0);
        // Screen (0, 0) pairs with y1, the lower world edge, and (800, 600) with y0, because
        // screenToWorld does not flip y.
        expectNear(camera.screenToWorld(0, 0, 0), D3DXVECTOR3(view.x0, view.y1, 0));
        expectNear(camera.screenToWorld(800, 600, 0), D3DXVECTOR3(view.x1, view.y0, 0));
    }
}

} // namespace
