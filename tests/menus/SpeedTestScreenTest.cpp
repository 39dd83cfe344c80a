// The speed test: the average of the frame-rate samples over three seconds against
// 20 frames a second, the bar emptying meanwhile, the burst behind everything, and
// NEXT only after a pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/menus/ContextSpeedTest.h"
#include "engine/core/Context.h"
#include "game/menus/ContextAutoConfigure.h"
#include "game/menus/ContextBackdrop.h"
#include "game/menus/ContextIntro.h"
#include "game/menus/ContextLanguageSelect.h"
#include "game/menus/ContextMain.h"
#include "game/menus/ContextMenu.h"
#include "game/menus/ContextNetworkConfig.h"
#include "game/menus/ContextOptions.h"
#include "game/menus/ContextPlayers.h"
#include "game/menus/MenuButton.h"
#include "game/menus/MessageViewer.h"
#include "game/menus/ProgressBar.h"
#include "game/objects/ParticleBurst.h"
#include "language/Language.h"
#include "menus/FrontEndFixture.h"

namespace {

struct RateCase {
    const char* name;
    std::vector<double> rates; // repeated frame after frame
    bool passes;
    const char* result; // null: not checked
};

class SpeedTestScreenTest : public test::FrontEndFixture, public ::testing::WithParamInterface<RateCase> {
protected:
    // Frames at the rates given, until the result is shown.
    int measure(ContextSpeedTest* screen, const std::vector<double>& rates) {
        int frames = 1; // the frame that opened the screen took the first sample
        while (screen->stateBase.state == ContextSpeedTest::PHASE_MEASURING && frames < 1000) {
            qel->fps = rates[size_t(frames) % rates.size()];
            tickStack();
            ++frames;
        }
        return frames;
    }
    bool shows(const ContextSpeedTest* screen, const std::string& line) const {
        for (const std::string& entry : screen->viewer->entries)
            if (entry == line)
                return true;
        return false;
    }
    std::string text(int32_t key) const { return qel->language->text(key); }
};

TEST_P(SpeedTestScreenTest, AverageOfTheSamplesDecides) {
    const RateCase& c = GetParam();
    qel->fps = c.rates[0];
    auto* screen = open(new ContextSpeedTest);
    EXPECT_NE(dynamic_cast<ExplosionBurst*>(static_cast<QelBase*>(screen->firstChild)), nullptr);
    EXPECT_TRUE(screen->nextButton->bDisabled);
    EXPECT_TRUE(shows(screen, text(TEXT_FPSTESTINTRO2)));

    measure(screen, c.rates);
    EXPECT_EQ(screen->stateBase.state, ContextSpeedTest::PHASE_RESULT);
    EXPECT_TRUE(screen->progressBar->bHidden);
    if (c.result) {
        EXPECT_TRUE(shows(screen, c.result));
    }
    EXPECT_EQ(shows(screen, text(TEXT_SUCCESS)), c.passes);
    EXPECT_EQ(shows(screen, text(TEXT_FAILED)), !c.passes);
    EXPECT_EQ(shows(screen, "Your need at least 20 frames per second."), !c.passes);
    EXPECT_EQ(screen->nextButton->bDisabled, !c.passes);

    clickAt(screen->nextButton->position.x, screen->nextButton->position.y);
    tickStack();
    EXPECT_EQ(dynamic_cast<ContextNetworkConfig*>(top()) != nullptr, c.passes);
    if (!c.passes) {
        EXPECT_EQ(top(), screen);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rates, SpeedTestScreenTest,
    ::testing::Values(RateCase{"Exactly20", {20.0}, true, "Average frames per second: 20.0"},
                      RateCase{"Below", {19.9}, false, "Average frames per second: 19.9"},
                      // The samples are averaged, not the frames over the time.
                      RateCase{"Mixed", {10.0, 40.0}, true, nullptr}),
    [](const auto& info) { return info.param.name; });

TEST_F(SpeedTestScreenTest, BarEmptiesOverThreeSeconds) {
    auto* screen = open(new ContextSpeedTest);
    while (screen->stateBase.timeInState < 1.5)
        tickStack();
    EXPECT_NEAR(screen->progressBar->progress, 0.5f, 1.0f / 64);
    EXPECT_FALSE(screen->progressBar->bHidden);
}

} // namespace
