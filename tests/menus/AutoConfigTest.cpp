// The graphics auto-configuration on the null device, which draws into a back buffer
// that is read back: the frames before the measurement, the alignment found from the
// probe grid, the texture-factor and alpha decisions, the aborts (no back buffer, no
// bright probe), the switched-off and paused runs, and what the results become.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/MemoryIniFile.h"
#include "engine/media/MemoryImageFile.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/Quad.h"
#include "engine/media/Texture.h"
#include "game/menus/ContextAutoConfigure.h"
#include "menus/FrontEndFixture.h"

namespace {

class AutoConfigTest : public test::FrontEndFixture {
protected:
    void SetUp() override {
        FrontEndFixture::SetUp();
        // The measurement reads pixels back, so the null device has to draw for real. The global
        // render state is set again once drawing is on.
        plat::null::setRasterizer(true);
        qel->graphics->setGlobalRenderState();
    }
    void TearDown() override {
        // The forced result is held by the null platform, outside the fixture. Resetting it here
        // keeps a failing back buffer from leaking into the next test, even when this one stops
        // early.
        plat::null::setCallResult("GetBackBuffer", D3D_OK);
        FrontEndFixture::TearDown();
    }

    // The test picture: skin 0 a 7 x 7 probe, clear but for one white texel 3 right of
    // and 3 below its corner; skin 1 opaque white, skin 3 blue with alpha 0, 8 x 8 each.
    void addTestPicture(bool brightProbe = true) {
        MemoryImageFile image(32, 8);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 32; ++x) {
                // Columns 16 to 23 match no branch below and stay transparent; they become skin 2.
                UColor c = 0;
                if (x < 8)
                    c = brightProbe && x == 3 && y == 3 ? 0xFFFFFFFF : 0x00000000;
                else if (x < 16)
                    c = 0xFFFFFFFF;
                else if (x >= 24)
                    c = 0x000000FF;
                image.pixel(x, y) = c;
            }
        }
        auto texture = std::make_unique<Texture>(32, 8);
        texture->copyImageData(image, nullptr, nullptr);
        // The texture arrives with skins of its own. They are deleted before the list is cleared,
        // because the list holds plain pointers, and the four quads below take their place at
        // indexes 0 to 3.
        for (Skin* skin : texture->skins)
            delete skin;
        texture->skins.clear();
        // The values run left, top, bottom, right: {8, 0, 8, 16} covers columns 8 to 15 and rows 0
        // to 7. Skin 0 ends at 7, one texel short of its neighbour.
        const PixelRect rects[] = {{0, 0, 7, 7}, {8, 0, 8, 16}, {16, 0, 8, 24}, {24, 0, 8, 32}};
        for (int i = 0; i < 4; ++i) {
            auto* quad = new Quad;
            quad->pTexture = texture.get();
            quad->setPixelRect(rects[i]);
            texture->skins.push_back(quad);
            qel->resourceManager->addResource("autoConfigure:" + std::to_string(i), quad);
        }
        texture->skins[0]->setOrigin(7);
        qel->resourceManager->addResource("autoConfigure", texture.get());
        // The resource manager was given a plain pointer, so the fixture keeps the texture alive.
        // The move comes last, as the local pointer is empty after it.
        textures.push_back(std::move(texture));
    }

    // One frame as the frame loop runs it: the tick, then the render inside the scene.
    void frame() {
        tickStack();
        qel->graphics->dxDevice->BeginScene();
        stack->renderFrame();
        qel->graphics->dxDevice->EndScene();
    }
    // Frames until the screen has left the stack; how many it took.
    int runToEnd(int limit = 10) {
        // The result includes the frame in which the finished screen is removed, so a screen that
        // finishes in frame 3 gives 4. A result of -1 means it was still there after the limit.
        for (int n = 1; n <= limit; ++n) {
            frame();
            if (top() == &base)
                return n;
        }
        return -1;
    }
    void configure(const char* key, bool value) { qel->config->setBool("ContextAutoConfigure", key, value); }
    bool logged(const std::string& line) const { return logText().find(line) != std::string::npos; }

    QelGraphics& graphics() { return *qel->graphics; }
};

TEST_F(AutoConfigTest, ZeroesAStoredAlignmentThenMeasuresTheDriverAndAppliesTheResult) {
    addTestPicture();
    // All three settings start at values that the run must change. The non-zero alignment also
    // costs an extra frame, in which it is zeroed, because a shift already applied would distort
    // the measurement.
    graphics().texelAlignment = D3DXVECTOR3(0.5f, -0.5f, 0);
    graphics().bTFACTORSupport = false;
    graphics().bBrokenAlphaOp = true;
    auto* screen = new ContextAutoConfigure;
    EXPECT_FALSE(screen->bPointerVisible);
    EXPECT_FALSE(screen->bEscapeCloses);
    EXPECT_EQ(screen->camera->position, D3DXVECTOR3(0, 0, -400));
    // The stack deletes the screen when it is done, so the pointer must not be used after the
    // frame that removes it.
    stack->pushContext(screen);

    frame();
    frame();
    // Two frames pass without any work; the zeroing comes in the third and the tests in the
    // fourth.
    EXPECT_FALSE(logged("Zeroing texel alignment."));
    frame();
    EXPECT_TRUE(logged("ContextAutoConfigure::renderContents(): Zeroing texel alignment."));
    EXPECT_EQ(graphics().texelAlignment, D3DXVECTOR3(0, 0, 0));
    EXPECT_FALSE(logged("Testing texel alignment..."));
    frame(); // the tests; the screen is done
    EXPECT_TRUE(logged("ContextAutoConfigure::renderContents(): Testing texel alignment..."));
    EXPECT_TRUE(logged("ContextAutoConfigure::renderContents(): Testing TFACTOR..."));
    EXPECT_TRUE(logged("ContextAutoConfigure::renderContents(): Testing broken alpha..."));
    frame(); // taken off and deleted
    EXPECT_EQ(top(), &base);

    // The null device follows Direct3D's pixel and texel centres: the half-pixel shift.
    EXPECT_EQ(graphics().texelAlignment, D3DXVECTOR3(0.5f, -0.5f, 0));
    EXPECT_TRUE(graphics().bTFACTORSupport);
    EXPECT_FALSE(graphics().bBrokenAlphaOp);
    EXPECT_TRUE(logged("Best intensity is 255.000000, found at texel adjustment (0.500000,-0.500000)."));
    EXPECT_TRUE(logged("ContextAutoConfigure::onExit(): bBrokenAlphaOp: false"));
    EXPECT_TRUE(logged("ContextAutoConfigure::onExit(): bTFACTORSupport: true"));
}

TEST_F(AutoConfigTest, WithAZeroAlignmentTheThirdFrameMeasures) {
    addTestPicture();
    // With nothing to zero, that frame is saved and the tests move up to the third.
    graphics().texelAlignment = D3DXVECTOR3(0, 0, 0);
    stack->pushContext(new ContextAutoConfigure);
    EXPECT_EQ(runToEnd(), 4); // done in the third, removed in the fourth
    EXPECT_FALSE(logged("Zeroing texel alignment."));
    EXPECT_EQ(graphics().texelAlignment, D3DXVECTOR3(0.5f, -0.5f, 0));
}

TEST_F(AutoConfigTest, NoBackBufferAbortsWithTheDefaultAlignment) {
    addTestPicture();
    graphics().texelAlignment = D3DXVECTOR3(0, 0, 0);
    // The opposite of what the null device would measure, so the final check shows that the abort
    // really left this setting alone.
    graphics().bBrokenAlphaOp = true;
    plat::null::setCallResult("GetBackBuffer", E_FAIL);
    stack->pushContext(new ContextAutoConfigure);
    EXPECT_EQ(runToEnd(), 4);
    EXPECT_TRUE(logged("ContextAutoConfigure::renderContents(): WARNING: could not get backbuffer. Aborting..."));
    EXPECT_FALSE(logged("Testing TFACTOR..."));
    EXPECT_EQ(graphics().texelAlignment, D3DXVECTOR3(0.5f, -0.5f, 0));
    EXPECT_FALSE(graphics().bTFACTORSupport);
    EXPECT_TRUE(graphics().bBrokenAlphaOp); // as configured
}

TEST_F(AutoConfigTest, NoBrightProbeAbortsWithTheDefaultAlignment) {
    addTestPicture(false);
    graphics().texelAlignment = D3DXVECTOR3(0, 0, 0);
    // Starts out true to show that an abort turns texture-factor support off. The default
    // alignment equals the one the null device measures, so only the warning and the intensity of
    // 0 tell this run from a successful one.
    graphics().bTFACTORSupport = true;
    stack->pushContext(new ContextAutoConfigure);
    EXPECT_EQ(runToEnd(), 4);
    EXPECT_TRUE(logged("ContextAutoConfigure::renderContents(): WARNING: could not autodetect intensity. Aborting..."));
    EXPECT_TRUE(logged("Best intensity is 0.000000, found at texel adjustment (0.500000,-0.500000)."));
    EXPECT_EQ(graphics().texelAlignment, D3DXVECTOR3(0.5f, -0.5f, 0));
    EXPECT_FALSE(graphics().bTFACTORSupport);
}

TEST_F(AutoConfigTest, SwitchedOffItEndsAtOnceAndChangesNothing) {
    configure("bAutoConfigure", false);
    // Neither zero nor the default, so both the zeroing and an applied result would be noticed. No
    // test picture is needed, since nothing is measured.
    graphics().texelAlignment = D3DXVECTOR3(0.25f, 0.75f, 0);
    // The constructor reads the configuration, so configure() has to be called before it.
    auto* screen = new ContextAutoConfigure;
    EXPECT_FALSE(screen->bAutoConfigure);
    stack->pushContext(screen);
    EXPECT_EQ(runToEnd(), 2);
    EXPECT_EQ(graphics().texelAlignment, D3DXVECTOR3(0.25f, 0.75f, 0));
}

TEST_F(AutoConfigTest, MissingKeysAreWrittenWithTheirDefaults) {
    // Constructing the screen is enough to write the keys; it is never pushed or run.
    delete new ContextAutoConfigure;
    EXPECT_TRUE(qel->config->getBool("ContextAutoConfigure", "bAutoConfigure"));
    // Shows that the false read below is a stored value and not merely the answer for a missing
    // key.
    EXPECT_TRUE(qel->config->hasKey("ContextAutoConfigure", "bPauseAutoConfigure"));
    EXPECT_FALSE(qel->config->getBool("ContextAutoConfigure", "bPauseAutoConfigure"));
}

TEST_F(AutoConfigTest, PausedItRepeatsUntilEscapeThenAppliesTheLastResult) {
    addTestPicture();
    configure("bPauseAutoConfigure", true);
    graphics().texelAlignment = D3DXVECTOR3(0, 0, 0);
    auto* screen = new ContextAutoConfigure;
    EXPECT_TRUE(screen->bEscapeCloses);
    EXPECT_TRUE(screen->bPointerVisible);
    stack->pushContext(screen);
    // More frames than the four an unpaused run needs, so a screen that is still on top has been
    // held there by the pause.
    for (int i = 0; i < 6; ++i)
        frame();
    EXPECT_EQ(top(), screen);
    // Spoils a measured result on purpose. Only a new measurement in the next frame can set it
    // back to false.
    graphics().bBrokenAlphaOp = true;
    frame(); // measured again
    EXPECT_FALSE(graphics().bBrokenAlphaOp);
    tapKey(1);
    // A tick without a render: the key closes the screen, and leaving it applies the last measured
    // alignment with no further measurement.
    tickStack();
    EXPECT_EQ(top(), &base);
    EXPECT_EQ(graphics().texelAlignment, D3DXVECTOR3(0.5f, -0.5f, 0));
}

TEST_F(AutoConfigTest, ProbeGridKeepsTheFirstOfEquallyBrightProbes) {
    addTestPicture();
    // Never pushed, so no frame runs and the grid search is tested alone on an image made by hand.
    ContextAutoConfigure screen;
    MemoryImageFile image(800, 600);
    std::fill_n(image.pImageData, 800 * 600, UColor(0xFF000000));
    // Probes (8, -8) and (9, 9) equally bright; (8, -8) comes first in scan order.
    const auto probePixel = [&](int a, int b) -> UColor& {
        // Cells are 6 pixels apart and cell (0, 0) starts at the screen centre (400, 300); the
        // first cell, -16, starts 16 * 6 = 96 pixels before it. The added 3 hits the probe's one
        // white texel. Cell (8, -8) gives x = 400 - 96 + 144 + 3 = 451 and y = 300 - 96 + 48 + 3 =
        // 255.
        return image.pixel(400 - 96 + 6 * (a + 16) + 3, 300 - 96 + 6 * (b + 16) + 3);
    };
    probePixel(8, -8) = 0xFF606060;
    probePixel(9, 9) = 0xFF606060;
    probePixel(-3, 2) = 0xFF505050;
    screen.measureAlignment(image);
    // 0x60 is 96 and beats 0x50, which is 80. A later cell must be strictly brighter to win, so
    // (9, 9) does not replace (8, -8). One cell stands for 1/16 of a unit: 8 / 16 = 0.5.
    EXPECT_EQ(screen.bestIntensity, 96.0f);
    EXPECT_EQ(screen.bestCell[0], 8);
    EXPECT_EQ(screen.bestCell[1], -8);
    EXPECT_EQ(screen.bestOffset, D3DXVECTOR3(0.5f, -0.5f, 0));
    // Measuring only fills in the screen's own fields; the exit writes the result to the graphics,
    // with its sign reversed. The negative zero compares equal to zero.
    screen.onExit(true);
    EXPECT_EQ(graphics().texelAlignment, D3DXVECTOR3(-0.5f, 0.5f, -0.0f));
}

// Two independent checks share a row: p1 and p2 belong to tfactorWorks, p to alphaOpBroken.
struct PixelDecision {
    uint32_t p1, p2;
    bool tfactor;
    uint32_t p;
    bool broken;
};

class AutoConfigDecisionTest : public ::testing::TestWithParam<PixelDecision> {};

TEST_P(AutoConfigDecisionTest, DecisionsFromThePixelsReadBack) {
    const PixelDecision& c = GetParam();
    EXPECT_EQ(ContextAutoConfigure::tfactorWorks(c.p1, c.p2), c.tfactor);
    EXPECT_EQ(ContextAutoConfigure::alphaOpBroken(c.p), c.broken);
}

// The second and third rows sit on the borders. Red 0x7F in p1 still passes the texture-factor
// test and 0x80 fails it; the last row fails through p2 alone, so both pixels count. For the alpha
// test blue stays at 0x80 while red drops from 0x80 to 0x7F, which turns the answer to broken.
INSTANTIATE_TEST_SUITE_P(Pixels, AutoConfigDecisionTest,
                         ::testing::Values(PixelDecision{0xFF101010, 0xFF101010, true, 0xFFEF0010, false},
                                           PixelDecision{0xFF7F0000, 0xFF7F0000, true, 0xFF800080, false},
                                           PixelDecision{0xFF800000, 0xFF101010, false, 0xFF7F0080, true},
                                           PixelDecision{0xFF101010, 0xFFFF0000, false, 0xFF0000FF, true}));

} // namespace
