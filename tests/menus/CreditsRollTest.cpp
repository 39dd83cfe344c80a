// The credits roll: the three forms of a line and their places, the deeper copies by
// the detail setting, the step between lines, the rise with its fades and the end of
// the labels past the top, and the game's credits as the About screen shows them.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Camera.h"
#include "game/menus/ContextCredits.h"
#include "game/menus/TextLabel.h"
#include "language/Language.h"
#include "menus/FrontEndFixture.h"

namespace {

class CreditsRollTest : public test::FrontEndFixture {
protected:
    void SetUp() override {
        FrontEndFixture::SetUp();
        roll = std::make_unique<ContextCredits>();
    }
    void TearDown() override {
        roll.reset();
        FrontEndFixture::TearDown();
    }
    std::vector<TextLabel*> labels() const { return childrenOf<TextLabel>(roll->roll); }
    // One frame of the roll as the child of a screen.
    void step(double seconds) {
        advance(seconds);
        roll->tick(0, 0);
    }

    std::unique_ptr<ContextCredits> roll;
};

TEST_F(CreditsRollTest, CameraLooksUpAtTheRollFromBelow) {
    EXPECT_EQ(roll->camera->position, D3DXVECTOR3(0, -300, -400));
    EXPECT_EQ(roll->camera->target, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(roll->nextY, -268.0f);
    EXPECT_TRUE(roll->bDeleteWhenDone);
}

struct LineCase {
    const char* left;
    const char* right;
    const char* text;
    float x;
    uint32_t flags;
};

class CreditsLineFormTest : public CreditsRollTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(CreditsLineFormTest, LineTakesItsFormFromWhichTextsAreEmpty) {
    const LineCase& c = GetParam();
    settings.detailLevel = 0;
    roll->addLine(c.left, c.right);
    const auto made = labels();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->text, c.text);
    EXPECT_EQ(made[0]->position, D3DXVECTOR3(c.x, -268, 0));
    EXPECT_EQ(made[0]->alignFlags, c.flags);
    EXPECT_FALSE(made[0]->bDropShadow);
    EXPECT_EQ(made[0]->font, medium.get());
    // Lines step down by 1.15 line heights of the medium font.
    EXPECT_FLOAT_EQ(roll->nextY, -268.0f - 23.0f);
}

// Glyphs of the medium font measure 10 units, spaces included.
INSTANTIATE_TEST_SUITE_P(Forms, CreditsLineFormTest,
                         ::testing::Values(LineCase{"", "", "", 0, 0x5}, LineCase{"", "Name", "Name", 0, 0x4},
                                           LineCase{"Role", "Name", "Role      Name", -70, 0x12},
                                           LineCase{"Role", " ", "Role       ", -70, 0x12},
                                           LineCase{"Role", "", "Role      ", -70, 0x12}));

TEST_F(CreditsRollTest, DeeperCopiesFollowTheDetailButTitlesAlwaysHaveThem) {
    settings.detailLevel = 1;
    roll->addLine("Role", "Name");
    auto made = labels();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->position.z, 5.0f);
    EXPECT_EQ(made[0]->color, 0xFF808080);
    EXPECT_EQ(made[1]->position.z, 0.0f);
    EXPECT_EQ(made[1]->color, 0xFFFFFFFF);

    settings.detailLevel = 0;
    roll->addTitle("Title");
    made = labels();
    ASSERT_EQ(made.size(), 5u);
    const float titleY = -268.0f - 23.0f;
    const D3DXVECTOR3 expected[] = {{0, titleY, 10}, {0, titleY, 5}, {0, titleY, 0}};
    const UColor colours[] = {0xFFC0C0C0, 0xFF808080, 0xFFFFFFFF};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(made[2 + i]->position, expected[i]);
        EXPECT_EQ(made[2 + i]->color, colours[i]);
        EXPECT_EQ(made[2 + i]->font, large.get());
        EXPECT_EQ(made[2 + i]->bDropShadow, i < 2);
    }
    EXPECT_FLOAT_EQ(roll->nextY, titleY - 1.15f * float(kLargeLine));
}

struct AlphaCase {
    float y;
    int alpha;
};

class CreditsAlphaTest : public ::testing::TestWithParam<AlphaCase> {};

TEST_P(CreditsAlphaTest, FadesInAboveTheBottomAndOutBelowTheTop) {
    EXPECT_EQ(ContextCredits::alphaAt(GetParam().y, 300, -300), GetParam().alpha);
}

INSTANTIATE_TEST_SUITE_P(Heights, CreditsAlphaTest,
                         ::testing::Values(AlphaCase{-300, 0}, AlphaCase{-268, 0}, AlphaCase{-204, 127},
                                           AlphaCase{-140, 255}, AlphaCase{0, 255}, AlphaCase{172, 255},
                                           AlphaCase{236, 127}, AlphaCase{300, 0}, AlphaCase{400, 0}));

TEST_F(CreditsRollTest, LabelsRiseTogetherFadeAndGoPastTheTop) {
    settings.detailLevel = 0;
    roll->addLine("", "First");
    roll->addLine("", "Second");
    step(0.0);
    auto made = labels();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_TRUE(made[0]->bHidden); // at the fade-in's start
    EXPECT_EQ(made[0]->color.alpha(), 0);

    step(0.5); // 10 units up
    EXPECT_FLOAT_EQ(made[0]->position.y, -258.0f);
    EXPECT_FLOAT_EQ(made[1]->position.y, -281.0f);
    EXPECT_FALSE(made[0]->bHidden);
    EXPECT_EQ(made[0]->color.alpha(), int(255.0f * 10.0f / 128.0f));
    EXPECT_TRUE(made[1]->bHidden);

    // A line added later starts one step below where the last one started.
    roll->addLine("", "Third");
    EXPECT_FLOAT_EQ(labels()[2]->position.y, -268.0f - 2 * 23.0f);

    // 300 + 64 is the last height at which a label stays.
    for (int i = 0; i < 62; ++i)
        step(0.5);
    made = labels();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_FLOAT_EQ(made[0]->position.y, 362.0f);
    EXPECT_TRUE(made[0]->bHidden);
    step(0.5);
    step(0.0); // the roll's walk takes the dead label off
    made = labels();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->text, "Second");
}

TEST_F(CreditsRollTest, GameCreditsCentreTheNamesThatFollowARolesFirstName) {
    settings.detailLevel = 0;
    roll->fillCredits();
    const auto made = labels();
    // The title's three labels and one per line: 59 lines.
    ASSERT_EQ(made.size(), 3u + 59u);
    const Language& language = *qel->language;
    EXPECT_EQ(made[0]->text, language.text(TEXT_VANTOREL));
    // "CREDITS5A" with its first name in two columns, the next three centred.
    const std::string role = language.text(TEXT_CREDITS5A);
    int first = -1;
    for (size_t i = 0; i < made.size(); ++i)
        if (made[i]->text == role + "      " + language.text(TEXT_CREDITS5B1))
            first = int(i);
    ASSERT_GE(first, 0);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(made[size_t(first + i)]->text, language.text(TEXT_CREDITS5B1 + i));
        EXPECT_EQ(made[size_t(first + i)]->alignFlags, 0x4u);
        EXPECT_EQ(made[size_t(first + i)]->position.x, 0.0f);
    }
    EXPECT_EQ(made.back()->text, language.text(TEXT_CREDITS10B44));
}

} // namespace
