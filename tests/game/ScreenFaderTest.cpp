// The screen fader: its level follows the target at one unit a second without
// overshooting, nothing is drawn while it is open, and a closing fader draws two
// spiral arms, with soft edges only at high detail on a device that blends properly.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/media/QelGraphics.h"
#include "game/objects/ScreenFader.h"
#include "support/ScreenStackFixture.h"

namespace {

class ScreenFaderTest : public test::ScreenStackFixture {
protected:
    // The draws of one render of the fader.
    std::vector<plat::null::DrawRecord> drawsOf(float level) {
        fader.level = level;
        plat::null::clearDrawRecords();
        IDirect3DDevice8* device = qel->graphics->dxDevice;
        device->BeginScene();
        fader.render();
        device->EndScene();
        return plat::null::drawRecords();
    }

    ScreenFader fader;
};

struct StepCase {
    const char* name;
    float level;
    float target;
    double dt;
    float after;
};

class FaderStep : public ScreenFaderTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(FaderStep, LevelMovesTowardTheTargetByDtAndStopsOnIt) {
    const StepCase& c = GetParam();
    fader.level = c.level;
    fader.target = c.target;
    fader.tick(0, c.dt);
    EXPECT_FLOAT_EQ(fader.level, c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, FaderStep,
                         ::testing::Values(StepCase{"Closing", 0.0f, 1.0f, 0.25, 0.25f},
                                           StepCase{"ClosingStopsOnTheTarget", 0.9f, 1.0f, 0.25, 1.0f},
                                           StepCase{"Opening", 1.0f, 0.0f, 0.25, 0.75f},
                                           StepCase{"OpeningStopsOnTheTarget", 0.1f, 0.0f, 0.5, 0.0f},
                                           StepCase{"TowardAMiddleTargetFromAbove", 0.7f, 0.5f, 0.5, 0.5f},
                                           StepCase{"OnTheTarget", 0.5f, 0.5f, 0.25, 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenFaderTest, ClosesTheScreenInOneSecond) {
    fader.target = 1;
    for (int i = 0; i < 63; ++i)
        fader.tick(0, kFrame);
    EXPECT_LT(fader.level, 1.0f);
    fader.tick(0, kFrame);
    EXPECT_EQ(fader.level, 1.0f);
}

TEST_F(ScreenFaderTest, AnOpenFaderDrawsNothing) {
    EXPECT_TRUE(drawsOf(0.0f).empty());
}

struct DetailCase {
    const char* name;
    int detail;
    bool brokenAlpha;
    size_t drawsPerArm;
};

class FaderEdges : public ScreenFaderTest, public ::testing::WithParamInterface<DetailCase> {};

TEST_P(FaderEdges, TwoOppositeArmsWithTheirSolidBandUnblended) {
    const DetailCase& c = GetParam();
    settings.detailLevel = c.detail;
    qel->graphics->bBrokenAlphaOp = c.brokenAlpha;
    const std::vector<plat::null::DrawRecord> draws = drawsOf(0.5f);
    ASSERT_EQ(draws.size(), 2 * c.drawsPerArm);
    for (size_t arm = 0; arm < 2; ++arm) {
        const plat::null::DrawRecord& band = draws[arm * c.drawsPerArm];
        EXPECT_EQ(band.type, D3DPT_TRIANGLESTRIP);
        EXPECT_EQ(band.vertices.size(), 256u);
        EXPECT_EQ(band.renderState(D3DRS_ALPHABLENDENABLE), DWORD(FALSE));
        for (const plat::null::DrawnVertex& v : band.vertices)
            EXPECT_EQ(v.diffuse, 0xFF000000u);
        for (size_t i = 1; i < c.drawsPerArm; ++i)
            EXPECT_EQ(draws[arm * c.drawsPerArm + i].renderState(D3DRS_ALPHABLENDENABLE), DWORD(TRUE));
    }
    // The arms are turned by pi/4 and 5pi/4: opposite each other.
    const D3DMATRIX& first = draws.front().world;
    const D3DMATRIX& second = draws.back().world;
    EXPECT_NEAR(first._11, std::cos(0.25 * M_PI), 1e-6);
    EXPECT_NEAR(first._12, std::sin(0.25 * M_PI), 1e-6);
    EXPECT_NEAR(second._11, std::cos(1.25 * M_PI), 1e-6);
    EXPECT_NEAR(second._12, std::sin(1.25 * M_PI), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Cases, FaderEdges,
                         ::testing::Values(DetailCase{"HighDetail", 1, false, 3},
                                           DetailCase{"LowDetailHardEdges", 0, false, 1},
                                           DetailCase{"BrokenAlphaHardEdges", 1, true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenFaderTest, HalfClosedArmsWindInFromTheCornersOverTwoTurns) {
    settings.detailLevel = 0;
    const std::vector<plat::null::DrawRecord> draws = drawsOf(0.5f);
    ASSERT_EQ(draws.size(), 2u);
    const std::vector<plat::null::DrawnVertex>& band = draws[0].vertices;
    // Pair 0 starts at the half diagonal (500) with the band's full width 75 outside
    // it and at angle 4 pi; the last pair ends at the centre.
    EXPECT_NEAR(band[0].x, 500 + 37.5, 1e-3);
    EXPECT_NEAR(band[0].y, 0, 1e-3);
    EXPECT_NEAR(band[1].x, 500 - 37.5, 1e-3);
    EXPECT_NEAR(band[254].x, 0, 1e-3);
    EXPECT_NEAR(band[255].x, 0, 1e-3);
}

} // namespace
