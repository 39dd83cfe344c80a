// The left-click hook of the main window: a click takes the mouse back for the
// engine and puts the pointer under it.
#include <gtest/gtest.h>

#include "WMhooks.h"
#include "engine/core/Qel.h"
#include "engine/media/QelInput.h"
#include "media/GraphicsFixture.h"
#include "qelplat/input_backend.h"

namespace {

class LeftButtonTest : public test::GraphicsFixture {
protected:
    void SetUp() override {
        plat::null::resetInput();
        GraphicsFixture::SetUp();
        input = new QelInput;
        root.root->input = input;
        start(); // windowed, 800 x 600 pixels for an 800 x 600 field
        input->resetPointer();
    }
    void TearDown() override {
        delete input;
        root.root->input = nullptr;
        GraphicsFixture::TearDown();
        plat::null::resetInput();
    }

    QelInput* input = nullptr;
};

TEST_F(LeftButtonTest, ClickTakesTheMouseBackWithThePointerUnderIt) {
    input->setMouseAcquired(false, D3DXVECTOR3(0, 0, 0));
    ASSERT_FALSE(input->bMouseAcquired);
    WMhooks::leftButtonDown(200, 150);
    EXPECT_TRUE(input->bMouseAcquired);
    EXPECT_TRUE(plat::null::inputDevice(plat::null::InputDevice::Mouse).acquired);
    EXPECT_EQ(input->pointerPosition, D3DXVECTOR3(200, 450, 0)); // y counts up from the bottom
}

TEST_F(LeftButtonTest, ClickWithoutTheInputServiceDoesNothing) {
    root.root->input = nullptr;
    WMhooks::leftButtonDown(10, 10);
    root.root->input = input;
    EXPECT_EQ(input->pointerPosition, D3DXVECTOR3(400, 300, 0));
}

} // namespace
