// Text labels: the delay, the fade-in, hold and fade-out of the alpha, expiry and the
// label leaving its parent on the tick after, the drop shadow's alpha, and the drift
// of the moving label.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/media/QelGraphics.h"
#include "game/menus/TextLabel.h"
#include "menus/ScreenFixture.h"

namespace {

// Holds the set-up the label tests share and two ways to drive a label. A label is either owned by
// a unique_ptr and ticked directly, or handed to a plain parent and ticked through it, which is
// what shows the label leaving its parent. Drawing is checked through the null platform's draw
// records. Ticks and renders are separate calls, so a test decides exactly which state of the
// label is drawn.
class TextLabelTest : public test::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        parent = std::make_unique<QelBase>();
    }
    void TearDown() override {
        // The parent goes first, while the font and engine set up by the base fixture still exist.
        parent.reset();
        ScreenFixture::TearDown();
    }
    TextLabel* makeLabel(UColor colour = 0xFFFFFFFF) {
        return new TextLabel(10, 20, 0, "Hello", medium.get(), colour);
    }
    // The label as the only child of a parent, ticked through the parent.
    TextLabel* adopt(TextLabel* label) {
        // The parent takes the label over here, so a test must not also hold it in a unique_ptr or
        // delete it.
        parent->append(label);
        return label;
    }
    void tickParent(double dt) { parent->tick(0, dt); }

    // The colours of the quads drawn by one render of the label.
    std::vector<DWORD> drawnColours(TextLabel& label) {
        // The records pile up over renders, so they are cleared first and the count covers this
        // render alone.
        plat::null::clearDrawRecords();
        qel->graphics->dxDevice->BeginScene();
        label.render();
        qel->graphics->dxDevice->EndScene();
        std::vector<DWORD> colours;
        // One entry for each quad in drawing order, taken from its first vertex. A record without
        // vertices gives 0, so it still counts.
        for (const plat::null::DrawRecord& record : plat::null::drawRecords())
            colours.push_back(record.vertices.empty() ? 0 : record.vertices[0].diffuse);
        return colours;
    }

    std::unique_ptr<QelBase> parent;
};

struct FadeCase {
    double age;
    int alpha;
};

class TextLabelFade : public TextLabelTest, public ::testing::WithParamInterface<FadeCase> {};

// The ramps run over the full range and replace the starting alpha of 0x80: at age 0.1 it is 255 *
// 0.1 / 0.25 = 102, and at 0.9 the remaining 0.1 s gives 102 again. The ages 0.75 and 1.0 pin both
// ends of the fade-out.
TEST_P(TextLabelFade, AlphaRampsInHoldsAndRampsOut) {
    std::unique_ptr<TextLabel> label(makeLabel(0x80FFFFFF));
    label->lifetime = 1.0;
    label->fadeInTime = 0.25;
    label->fadeOutTime = 0.25;
    label->tick(0, GetParam().age);
    EXPECT_DOUBLE_EQ(label->age, GetParam().age);
    EXPECT_EQ(label->color.alpha(), GetParam().alpha);
    EXPECT_EQ(uint32_t(label->color) & 0xFFFFFF, 0xFFFFFFu); // the fades touch only the alpha
}

INSTANTIATE_TEST_SUITE_P(Timeline, TextLabelFade,
                         ::testing::Values(FadeCase{0.1, 102}, FadeCase{0.5, 255}, FadeCase{0.9, 102},
                                           FadeCase{0.75, 255}, FadeCase{1.0, 0}),
                         [](const auto& info) {
                             // Test names may not contain a dot, so the age is given in
                             // hundredths, rounded because 0.1 has no exact binary form: 0.1
                             // becomes Age10.
                             return "Age" + std::to_string(std::lround(info.param.age * 100));
                         });

// With no fade times set the alpha is not touched, so 0x40 survives 100,000 seconds instead of
// rising to 255 as in the fade cases.
TEST_F(TextLabelTest, WithTheDefaultsItNeverExpiresAndKeepsItsAlpha) {
    TextLabel* label = adopt(makeLabel(0x40FFFFFF));
    for (int i = 0; i < 100; ++i)
        tickParent(1000.0);
    EXPECT_EQ(parent->count(), 1u);
    EXPECT_FALSE(label->isExpired());
    EXPECT_EQ(label->color.alpha(), 0x40);
}

// The second step of 0.5 s overshoots the remaining 0.25 s of delay. The label ages by the full
// 0.5, not by the 0.25 left over, and the delay stays negative.
TEST_F(TextLabelTest, TheTickThatEndsTheDelayAgesByTheWholeStep) {
    std::unique_ptr<TextLabel> label(makeLabel());
    label->delay = 0.5;
    label->tick(0, 0.25);
    EXPECT_EQ(label->age, 0.0);
    label->tick(0, 0.5);
    EXPECT_DOUBLE_EQ(label->delay, -0.25);
    EXPECT_DOUBLE_EQ(label->age, 0.5);
}

TEST_F(TextLabelTest, AnExpiredLabelIsNotDrawnAndLeavesItsParentOnTheNextTick) {
    giveGlyphs(medium.get());
    TextLabel* label = adopt(makeLabel());
    label->bDropShadow = false;
    label->lifetime = 0.5;
    tickParent(0.25);
    EXPECT_EQ(drawnColours(*label).size(), 5u); // "Hello"
    tickParent(0.25);
    EXPECT_TRUE(label->isExpired());
    EXPECT_TRUE(drawnColours(*label).empty()); // the frame in which it expires is not drawn
    EXPECT_EQ(parent->count(), 1u);
    // The label is gone from its parent after this tick, so only the parent is looked at from here
    // on.
    tickParent(0.25);
    EXPECT_EQ(parent->count(), 0u);
}

TEST_F(TextLabelTest, AnExpiredLabelThatIsKeptStaysInvisible) {
    giveGlyphs(medium.get());
    TextLabel* label = adopt(makeLabel());
    label->bDestroyWhenExpired = false;
    label->lifetime = 0.5;
    // Two seconds pass in all, four times the lifetime, so an age that was not held at the
    // lifetime would read 2.0.
    for (int i = 0; i < 4; ++i)
        tickParent(0.5);
    EXPECT_EQ(parent->count(), 1u);
    EXPECT_DOUBLE_EQ(label->age, 0.5); // never above the lifetime
    EXPECT_TRUE(drawnColours(*label).empty());
}

// No tick comes between the changes, so it is the render that has to check both the delay and the
// flag. The last draw shows that nothing else kept the label invisible.
TEST_F(TextLabelTest, ADelayedOrHiddenLabelDrawsNothing) {
    giveGlyphs(medium.get());
    std::unique_ptr<TextLabel> label(makeLabel());
    label->bDropShadow = false;
    label->delay = 1.0;
    EXPECT_TRUE(drawnColours(*label).empty());
    label->delay = 0;
    label->bHidden = true;
    EXPECT_TRUE(drawnColours(*label).empty());
    label->bHidden = false;
    EXPECT_EQ(drawnColours(*label).size(), 5u);
}

struct ShadowCase {
    uint32_t colour;
    DWORD shadow;
};

class TextLabelShadow : public TextLabelTest, public ::testing::WithParamInterface<ShadowCase> {};

// Both shadow quads come before both text quads, so the text covers its shadow. A label alpha of
// 0x80 gives 0x20, and 0xFF gives 0x40, the quarter rounded up.
TEST_P(TextLabelShadow, TheShadowIsBlackAtAQuarterOfTheLabelsAlpha) {
    giveGlyphs(medium.get());
    qel->graphics->bTextShadows = true;
    std::unique_ptr<TextLabel> label(new TextLabel(0, 0, 0, "Hi", medium.get(), GetParam().colour));
    const std::vector<DWORD> colours = drawnColours(*label);
    EXPECT_EQ(colours, (std::vector<DWORD>{GetParam().shadow, GetParam().shadow, GetParam().colour,
                                           GetParam().colour}));
}

INSTANTIATE_TEST_SUITE_P(Alphas, TextLabelShadow,
                         ::testing::Values(ShadowCase{0xFFFFFFFF, 0x40000000},
                                           ShadowCase{0x80FF8000, 0x20000000}),
                         [](const auto& info) { return "Alpha" + std::to_string(info.param.colour >> 24); });

// The label keeps its own drop shadow setting here. Switching shadows off in the graphics is
// enough to leave five text quads.
TEST_F(TextLabelTest, WithoutTheGraphicsShadowsOnlyTheTextIsDrawn) {
    giveGlyphs(medium.get());
    qel->graphics->bTextShadows = false;
    std::unique_ptr<TextLabel> label(makeLabel());
    EXPECT_EQ(drawnColours(*label), std::vector<DWORD>(5, 0xFFFFFFFF));
}

TEST_F(TextLabelTest, AMovingLabelTakesItsDefaults) {
    std::unique_ptr<MovingTextLabel> label(
        new MovingTextLabel(medium.get(), 1, 2, 3, "42", 0xFFFF0000, 0, 64, 0, 0.75));
    EXPECT_EQ(label->position, D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(label->text, "42");
    EXPECT_EQ(label->font, medium.get());
    EXPECT_EQ(uint32_t(label->color), 0xFFFF0000u);
    EXPECT_DOUBLE_EQ(label->lifetime, 0.75);
    EXPECT_DOUBLE_EQ(label->fadeOutTime, 0.25);
    EXPECT_FALSE(label->bDropShadow);
    EXPECT_EQ(label->alignFlags, 0x44u);
}

// The steps are binary fractions, so the sums are exact. At 0.625 s half of the fade-out remains,
// and 127.5 is cut to 127.
TEST_F(TextLabelTest, ADamageNumberRisesWhileFadingOutAndIsGoneOnTheTickAfter) {
    auto* label = new MovingTextLabel(medium.get(), 0, 100, 0, "7", 0xFFFFFFFF, 0, 64, 0, 0.75);
    adopt(label);
    tickParent(0.25);
    EXPECT_EQ(label->color.alpha(), 255);
    tickParent(0.25);
    EXPECT_FLOAT_EQ(label->position.y, 132.0f);
    EXPECT_EQ(label->color.alpha(), 255); // the fade-out starts at 0.5 s
    tickParent(0.125);
    EXPECT_EQ(label->color.alpha(), 127);
    tickParent(0.125);
    EXPECT_TRUE(label->isExpired());
    EXPECT_EQ(label->color.alpha(), 0);
    EXPECT_FLOAT_EQ(label->position.y, 148.0f); // 48 units in 0.75 s
    tickParent(0.125);
    EXPECT_EQ(parent->count(), 0u);
}

// The delay holds back the age but not the movement: half a second at (8, -4) moves the label to
// (4, -2).
TEST_F(TextLabelTest, AMovingLabelDriftsDuringItsDelay) {
    std::unique_ptr<MovingTextLabel> label(
        new MovingTextLabel(medium.get(), 0, 0, 0, "1", 0xFFFFFFFF, 8, -4, 0, 1.0));
    label->delay = 1.0;
    label->tick(0, 0.5);
    EXPECT_EQ(label->age, 0.0);
    EXPECT_EQ(label->position, D3DXVECTOR3(4, -2, 0));
}

} // namespace
