// The graphics auto-configuration over the archive's own test picture, on the null
// rasteriser and on the GL backend (Mesa's software GL, offscreen): a device that
// blends textures correctly is found neither broken nor without the texture factor,
// and one that drops the texture's alpha is found broken.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/Camera.h"
#include "engine/core/ResourceManager.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/Skin.h"
#include "engine/media/Texture.h"
#include "game/menus/ContextAutoConfigure.h"
#include "media/TextureFixture.h"
#include "qelplat/backend.h"

namespace {

struct DeviceCase {
    const char* name;
    plat::Backend backend;
    bool dropsTextureAlpha; // the stage's alpha is the diffuse (or factor) alpha alone
    bool brokenAlphaOp;     // what the screen must find
};

class AutoConfigArchiveTest : public test::TextureFixture, public ::testing::WithParamInterface<DeviceCase> {
protected:
    void SetUp() override {
        if (GetParam().backend == plat::Backend::Real) {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            plat::selectBackend(plat::Backend::Real);
        }
        TextureFixture::SetUp();
        resources = new ResourceManager;
        root.root->resourceManager = resources;
        files->useWad(std::string(QEL_DATA_DIR) + "/TQZ.dat");

        if (GetParam().dropsTextureAlpha) {
            spyOnDevice();
            spy->stageStateFilter = [](DWORD, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
                return type == D3DTSS_ALPHAOP ? DWORD(D3DTOP_SELECTARG2) : value;
            };
        }
        graphics->setGlobalRenderState();

        // As the loader registers it: the first frame's origin at its top-left corner.
        Texture* picture = load("gfx/system/autoconfigure.tga");
        ASSERT_GE(picture->skins.size(), 4u);
        picture->skins[0]->setOrigin(7);
        resources->addResource("autoConfigure", picture);
        for (size_t i = 0; i < picture->skins.size(); ++i)
            resources->addResource("autoConfigure:" + std::to_string(i), picture->skins[i]);
    }
    void TearDown() override {
        root.root->resourceManager = nullptr;
        delete resources;
        TextureFixture::TearDown();
        plat::selectBackend(plat::Backend::Null);
    }

    // Frames as the frame loop runs them until the screen is done; how many it took.
    int runToDone(ContextAutoConfigure& screen) {
        for (int n = 1; n <= 8; ++n) {
            screen.camera->tick(0, 0);
            EXPECT_EQ(graphics->dxDevice->BeginScene(), D3D_OK);
            screen.renderFrame();
            EXPECT_EQ(graphics->dxDevice->EndScene(), D3D_OK);
            if (screen.bDone)
                return n;
        }
        return -1;
    }

    ResourceManager* resources = nullptr;
};

TEST_P(AutoConfigArchiveTest, MeasuresTheDeviceWithTheArchivesPicture) {
    graphics->bTFACTORSupport = false;
    graphics->bBrokenAlphaOp = !GetParam().brokenAlphaOp;
    ContextAutoConfigure screen;
    EXPECT_EQ(runToDone(screen), 4); // the third frame zeroes the stored alignment
    screen.onExit(true);

    EXPECT_EQ(graphics->bBrokenAlphaOp, GetParam().brokenAlphaOp);
    EXPECT_TRUE(graphics->bTFACTORSupport);
    // Both backends follow Direct3D's pixel and texel centres.
    EXPECT_EQ(graphics->texelAlignment, D3DXVECTOR3(0.5f, -0.5f, 0));

    const std::string log = logText();
    EXPECT_EQ(log.find("WARNING"), std::string::npos) << log;
    for (const char* message : {"Zeroing texel alignment.", "Testing texel alignment...", "Testing TFACTOR...",
                                "Testing broken alpha..."})
        EXPECT_NE(log.find(std::string("ContextAutoConfigure::renderContents(): ") + message), std::string::npos)
            << message;
    const std::string verdict = GetParam().brokenAlphaOp ? "true" : "false";
    EXPECT_NE(log.find("ContextAutoConfigure::onExit(): bBrokenAlphaOp: " + verdict), std::string::npos);
    EXPECT_NE(log.find("ContextAutoConfigure::onExit(): bTFACTORSupport: true"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Devices, AutoConfigArchiveTest,
                         ::testing::Values(DeviceCase{"Null", plat::Backend::Null, false, false},
                                           DeviceCase{"NullDroppingTextureAlpha", plat::Backend::Null, true, true},
                                           DeviceCase{"GL", plat::Backend::Real, false, false},
                                           DeviceCase{"GLDroppingTextureAlpha", plat::Backend::Real, true, true}),
                         [](const ::testing::TestParamInfo<DeviceCase>& info) { return std::string(info.param.name); });

} // namespace
