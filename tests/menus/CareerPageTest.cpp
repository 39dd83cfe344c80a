// The career pages: the number texts of the statistics, the medals with their
// stacked copies, silhouettes and hover, the statistics rows, and the unlockable
// switches that only earned features let the player change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/menus/ContextCareer.h"
#include "game/menus/ContextCareerPage.h"
#include "game/menus/FramedPanel.h"
#include "game/menus/MenuButton.h"
#include "game/menus/MenuSelector.h"
#include "game/menus/TextLabel.h"
#include "language/Language.h"
#include "menus/FrontEndFixture.h"

namespace {

// Checks the number formatters with plain tables, and each kind of career page by filling the
// current profile, opening the page and walking its children. The profile is filled before the
// page opens, and the children are read in list order, so the order in which a page adds them is
// part of what is tested. Timed effects are advanced with frames(), at 64 ticks to the second. The
// last test stacks a page on the career menu to show that both work on the same profile.
class CareerPageTest : public test::FrontEndFixture {
protected:
    void SetUp() override {
        FrontEndFixture::SetUp();
        profiles->addProfile("Tester");
        // The expected offsets of the stacked copies are worked out from this size of 32, so the
        // two have to change together.
        addTexture("medals", 32, 32, 13);
    }
    // This overload hides the fixture's open(), so opening another kind of context from a test
    // needs the FrontEndFixture:: prefix.
    ContextCareerPage* open(ContextCareerPage::Kind kind) { return FrontEndFixture::open(new ContextCareerPage(kind)); }
    ProfileData& profile() const { return profiles->getCurrentProfile(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) tickStack();
    }
    std::string text(int32_t key) const { return qel->language->text(key); }
};

TEST(CareerNumbersTest, PlayTimeIsHoursMinutesSecondsWithUnwrappedHours) {
    // Fractions are cut off, not rounded: 59.99 stays at 59 seconds. 3725.9 is 3600 + 120 + 5.9,
    // so 01:02:05. 360000 / 3600 gives 100 hours, which widens the field instead of wrapping, and
    // a negative time shows as zero.
    const std::pair<double, const char*> cases[] = {
        {0, "00:00:00"}, {59.99, "00:00:59"}, {3725.9, "01:02:05"}, {360000, "100:00:00"}, {-5, "00:00:00"}};
    for (const auto& [seconds, expected] : cases) EXPECT_EQ(formatPlayTime(seconds), expected) << seconds;
}

TEST_F(CareerPageTest, BigNumbersKeepTheNineDigitsOfTheLowPart) {
    struct Case {
        int32_t low, billions;
        const char* expected;
    };
    // The value is billions * 1,000,000,000 + low. Once there are billions, low is padded to nine
    // digits, so {5, 2} keeps its zeros; without billions it is not padded, as in 1,234,567. The
    // billions get separators too: 1234 becomes 1,234.
    const Case cases[] = {{5, 2, "2,000,000,005"},
                          {1234567, 0, "1,234,567"},
                          {0, 1, "1,000,000,000"},
                          {999999999, 3, "3,999,999,999"},
                          {12345, 1234, "1,234,000,012,345"}};
    for (const Case& c : cases) EXPECT_EQ(formatBigNumber(c.low, c.billions), c.expected);
}

TEST(CareerNumbersTest, PercentagesShowTwoDecimalsAndZeroWithoutADenominator) {
    struct Case {
        int32_t a, b;
        const char* expected;
    };
    // A denominator of 0 gives 0.00% whatever the numerator, so 7 of 0 is no error. 1 of 3 is
    // 33.333..., cut to two decimals.
    const Case cases[] = {{0, 0, "0.00%"}, {7, 0, "0.00%"}, {1, 3, "33.33%"}, {9, 10, "90.00%"}, {2, 2, "100.00%"}};
    for (const Case& c : cases) EXPECT_EQ(formatPercentage(c.a, c.b), c.expected);
}

TEST_F(CareerPageTest, TheMedalsPageStacksUpToThreeCopiesAndDarkensTheUnearned) {
    // Indexed by medal, not by place on the page. The values cover unearned, one, two, exactly
    // three (medal 10) and more than the stack can show (medal 3 with 5).
    const int32_t counts[13] = {0, 1, 2, 5, 0, 0, 0, 0, 0, 0, 3, 0, 0};
    for (int i = 0; i < 13; ++i) profile().medals[i] = counts[i];
    ContextCareerPage* page = open(ContextCareerPage::PAGE_MEDALS);
    const auto items = childrenOf<CareerListItem>(page);
    ASSERT_EQ(items.size(), 13u);
    const std::vector<int32_t> order(ContextCareerPage::kMedalOrder, ContextCareerPage::kMedalOrder + 13);
    for (size_t k = 0; k < items.size(); ++k) {
        const CareerListItem* item = items[k];
        SCOPED_TRACE(item->medalIndex);
        EXPECT_EQ(item->medalIndex, order[k]);
        EXPECT_EQ(item->count, counts[item->medalIndex]);
        // Titles and hints are found by adding the medal index to the first key, so both runs of
        // text keys must stay in medal order.
        EXPECT_EQ(item->title, text(TEXT_MEDALWAVE30MULTIKILL + item->medalIndex));
        EXPECT_EQ(item->description, text(TEXT_MEDALWAVE30MULTIKILLHINT + item->medalIndex));
        const auto& at = ContextCareerPage::kMedalPositions[item->medalIndex];
        EXPECT_EQ(item->position, D3DXVECTOR3(at.x, at.y, 0));
        // An unearned medal still has one child, its silhouette. Counts of 1, 2 and 5 give 1, 2
        // and 3 copies.
        const size_t copies = item->count == 0 ? 1 : std::min<size_t>(size_t(item->count), 3);
        // The QelBase:: prefix is needed because the item's own count field hides the method that
        // counts its children.
        EXPECT_EQ(item->QelBase::count(), copies);
    }
    // The back button comes last.
    EXPECT_NE(dynamic_cast<MenuCloseButton*>(static_cast<QelBase*>(page->lastChild)), nullptr);

    // Copy 0 is drawn last, full size and white; copy 2 first, smaller and darker.
    const CareerListItem* five = items[6]; // medal 3
    ASSERT_EQ(five->medalIndex, 3);
    const auto* front = static_cast<const Renderable*>(five->lastChild);
    const auto* back = static_cast<const Renderable*>(five->firstChild);
    EXPECT_EQ(front->position, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(front->scale.x, 1.0f);
    EXPECT_EQ(uint32_t(front->color), 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(back->scale.x, 0.5f);
    // Two steps back at 0.3 each leave 1 - 0.6 = 0.4 of the white.
    EXPECT_EQ(uint32_t(back->color), uint32_t(UColor(0xFFFFFFFF).scaleColourRGB(1 - 0.3f * 2)));
    // A quarter of the full-size bounds radius (half the diagonal of the 32-unit icon) per step.
    EXPECT_FLOAT_EQ(back->position.x, -0.25f * 16 * std::sqrt(2.0f));
    // The radius is 16 * 1.414, about 22.63, so the shift is about -2.83 here, half of the -5.66
    // in x.
    EXPECT_FLOAT_EQ(back->position.y, -0.125f * 16 * std::sqrt(2.0f));

    // An unearned medal fades to a half-transparent black within half a second.
    frames(40);
    const auto* silhouette = static_cast<const Renderable*>(items[3]->firstChild); // medal 0
    ASSERT_EQ(items[3]->medalIndex, 0);
    // The top byte 0x80 is the alpha, about half of 255; the three colour bytes are zero.
    EXPECT_EQ(uint32_t(silhouette->color), 0x80000000u);
}

TEST_F(CareerPageTest, AMedalShrinksUnlessThePointerRestsOnItAndItsCopiesFollow) {
    profile().medals[12] = 2;
    ContextCareerPage* page = open(ContextCareerPage::PAGE_MEDALS);
    CareerListItem* item = nullptr;
    // Looked up by medal index, so a change in the display order does not break this test.
    for (CareerListItem* i : childrenOf<CareerListItem>(page))
        if (i->medalIndex == 12) item = i;
    ASSERT_NE(item, nullptr);
    // Pointer positions count from the screen corner and page positions from the centre at (400,
    // 300), so this is the page point (-300, 250).
    movePointerTo(400 - 300, 300 + 250); // far from every medal
    // 20 ticks are about 0.31 seconds, longer than the quarter second a full hover change takes,
    // so the value has reached its exact end.
    frames(20);
    EXPECT_EQ(item->hover, 0.0);
    EXPECT_FLOAT_EQ(item->scale.x, 0.75f);
    // The copies are drawn in the item's world transform.
    const auto* copy = static_cast<const Renderable*>(item->lastChild);
    EXPECT_EQ(0, std::memcmp(&copy->postXform, &item->xform, sizeof(D3DXMATRIX)));

    // The page point (0, 120) has to lie on medal 12, so this line depends on that medal's entry
    // in kMedalPositions.
    movePointerTo(400 + 0, 300 + 120);
    frames(8); // an eighth of a second: half way
    // Only a value strictly between the ends is asked for, which leaves room for a tick more or
    // less.
    EXPECT_GT(item->hover, 0.0);
    EXPECT_LT(item->hover, 1.0);
    frames(12);
    EXPECT_EQ(item->hover, 1.0);
    EXPECT_FLOAT_EQ(item->scale.x, 1.0f);
}

TEST_F(CareerPageTest, TheStatisticsPageShowsTheCareerRecord) {
    // A reference, so the assignments land in the profile itself. The powerup, food and coin
    // counters are left alone, and their rows expect 0.00%.
    Statistics& s = profile().statistics;
    s.score = 5;
    s.scoreBillions = 2;
    s.flightTime = 3725.9;
    s.missionsFlown = 1234;
    s.missionsCompleted = 3;
    s.missilesUsed = 0;
    s.livesLost = 7;
    s.shotsFired = 3;
    s.shotsImpacted = 1;
    s.enemiesSpawned = 10;
    s.enemiesKilled = 9;
    ContextCareerPage* page = open(ContextCareerPage::PAGE_STATISTICS);
    const auto labels = childrenOf<TextLabel>(page);
    // The title, then a label and a value per row.
    ASSERT_EQ(labels.size(), 1u + 2 * 11);
    EXPECT_EQ(labels[0]->text, text(TEXT_CAREERSTATISTICS));
    // The back button is the second child here, right after the title, whereas on the medals page
    // it is the last.
    EXPECT_NE(dynamic_cast<MenuCloseButton*>(static_cast<QelBase*>(page->firstChild->next)), nullptr);
    struct Row {
        int32_t label;
        float y;
        const char* value;
    };
    const Row rows[] = {{TEXT_STATSCORE, 150, "2,000,000,005"}, {TEXT_STATPLAYTIME, 120, "01:02:05"},
                        {TEXT_STATMISSIONSFLOWN, 90, "1,234"},   {TEXT_STATMISSIONSCOMPLETED, 60, "3"},
                        {TEXT_STATMISSILESFIRED, 30, "0"},        {TEXT_STATLIVESLOST, 0, "7"},
                        {TEXT_STATSHOTACCURACY, -30, "33.33%"},   {TEXT_STATPOWERUPSCOLLECTED, -60, "0.00%"},
                        {TEXT_STATFOODCOLLECTED, -90, "0.00%"},   {TEXT_STATCOINSCOLLECTED, -120, "0.00%"},
                        {TEXT_STATKILLRATIO, -150, "90.00%"}};
    for (size_t i = 0; i < 11; ++i) {
        // Label 0 is the title, so row 0 uses labels 1 and 2, and row 10 uses 21 and 22, the last
        // of the 23.
        const TextLabel* name = labels[1 + 2 * i];
        const TextLabel* value = labels[2 + 2 * i];
        SCOPED_TRACE(name->text);
        EXPECT_EQ(name->text, text(rows[i].label));
        EXPECT_EQ(value->text, rows[i].value);
        EXPECT_EQ(name->position, D3DXVECTOR3(-5, rows[i].y, 0));
        EXPECT_EQ(value->position, D3DXVECTOR3(5, rows[i].y, 0));
        EXPECT_EQ(name->alignFlags, 0x18u);
        EXPECT_EQ(value->alignFlags, 0x12u);
        EXPECT_FALSE(name->bDropShadow);
        EXPECT_TRUE(value->bDropShadow);
    }
}

TEST_F(CareerPageTest, OnlyEarnedUnlockablesCanBeSwitchedAndTheCareerMenuSeesTheSwitch) {
    profile().unlocked[ProfileData::UNLOCKABLE_DIFFICULTY2] = 1;
    profile().unlocked[ProfileData::UNLOCKABLE_REDHERRING] = 0;
    ContextCareer* career = FrontEndFixture::open(new ContextCareer);
    ASSERT_EQ(career->missionChoice, ContextCareer::MISSION_NEW);
    // Earned but not yet switched on, so the hardest difficulty is still closed.
    EXPECT_TRUE(career->difficultyButtons[2]->bDisabled);

    ContextCareerPage* page = open(ContextCareerPage::PAGE_UNLOCKABLES);
    const auto rows = childrenOf<MenuChoiceSelector>(page);
    ASSERT_EQ(rows.size(), 7u);
    const float ys[7] = {150, 100, 50, 0, -50, -100, -150};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(rows[i]->position, D3DXVECTOR3(64, ys[i], 0));
        // Each row holds the address of the profile's own switch, so a click changes the profile
        // at once, with no step to apply it.
        EXPECT_EQ(rows[i]->value, &profile().unlockableOn[i]);
        EXPECT_EQ(rows[i]->bDisabled, profile().unlocked[i] == 0) << i;
        EXPECT_EQ(rows[i]->disabledHint, text(TEXT_FEATURELOCKED));
        EXPECT_EQ(rows[i]->firstKey, TEXT_OFF);
        // Caption keys lie two apart: row 3 uses the first key plus 6.
        EXPECT_EQ(rows[i]->caption, text(TEXT_UNLOCKABLEDIFFICULTY2 + 2 * i));
    }
    // The right arrow of each: the locked one stays off.
    const float arrowX = 64 + rows[0]->normalFrame()->width / 2 - MenuSelector::kArrowInset;
    clickAt(arrowX, 150);
    clickAt(arrowX, -150);
    EXPECT_EQ(profile().unlockableOn[ProfileData::UNLOCKABLE_DIFFICULTY2], 1);
    EXPECT_EQ(profile().unlockableOn[ProfileData::UNLOCKABLE_REDHERRING], 0);

    page->bDone = true;
    // Two ticks: the page has to leave the stack, and the menu beneath needs a tick of its own to
    // update its buttons from the profile.
    frames(2);
    EXPECT_EQ(top(), career);
    EXPECT_FALSE(career->difficultyButtons[2]->bDisabled);
}

} // namespace
