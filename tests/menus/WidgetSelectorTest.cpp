// Selectors: the arrows step the caller's integer and clamp it (no wrap-around), any
// press over the item clicks; the country order, the jump by first letter with its
// wrap-around, and the country written into the settings record; volume selectors
// apply the settings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/core/Qel.h"
#include "game/menus/MenuSelector.h"
#include "menus/WidgetFixture.h"

namespace {

using WidgetSelectorTest = test::WidgetFixture;

// The arrow points of a 256-wide frame at the origin: 24 units in from each end.
constexpr float kLeftArrow = -104;
constexpr float kRightArrow = 104;

TEST_F(WidgetSelectorTest, ArrowsStepAndClampAndEveryPressClicks) {
    const struct {
        const char* name;
        int32_t value, minimum, maximum, step;
        float pointerX;
        int32_t result;
    } cases[] = {
        {"right arrow", 5, 0, 10, 1, kRightArrow, 6},
        {"left arrow", 5, 0, 10, 1, kLeftArrow, 4},
        {"inside the arrow's circle", 5, 0, 10, 1, kRightArrow - 25.9f, 6},
        {"just outside the arrow's circle", 5, 0, 10, 1, kRightArrow - 26.1f, 5},
        {"middle of the frame", 5, 0, 10, 1, 0, 5},
        {"at the minimum", 0, 0, 10, 1, kLeftArrow, 0},
        {"step 5 clamped to the maximum", 10, 0, 12, 5, kRightArrow, 12},
        {"no wrap-around at the maximum", 12, 0, 12, 1, kRightArrow, 12},
        {"out of range pulled in", 40, 0, 24, 1, 0, 24},
        {"minimum above maximum leaves maximum", 5, 10, 2, 1, 0, 2},
        {"far out of range does not overflow", INT32_MIN, -5, 5, 1000, kLeftArrow, -5},
    };
    for (const auto& c : cases) {
        int32_t value = c.value;
        MenuSelector selector(0, 0, 0, "Speed", "", &value, c.minimum, c.maximum, c.step);
        pointAt(c.pointerX, 0);
        click(selector);
        EXPECT_EQ(value, c.result) << c.name;
        EXPECT_TRUE(selector.consumeClick()) << c.name;
    }
}

TEST_F(WidgetSelectorTest, NothingChangesWithoutAPressOrWhenDisabled) {
    int32_t value = 5;
    MenuSelector selector(0, 0, 0, "Speed", "", &value, 0, 10, 1);
    pointAt(kRightArrow, 0);
    frame(selector);
    EXPECT_EQ(value, 5);
    selector.bDisabled = true;
    click(selector);
    EXPECT_EQ(value, 5);
    EXPECT_FALSE(selector.consumeClick());
    // A narrower frame moves the arrows in.
    selector.bDisabled = false;
    selector.setWidth(100);
    pointAt(26, 0);
    click(selector);
    EXPECT_EQ(value, 6);
}

TEST_F(WidgetSelectorTest, TheCountryOrderSortsByCodeWithNoneFirst) {
    int32_t position = 0;
    MenuCountrySelector selector(0, 0, 0, "Country", "", &position);
    const auto code = [](int32_t p) {
        return std::string(MenuCountrySelector::kCountries[MenuCountrySelector::countryAt(p)].code);
    };
    EXPECT_EQ(code(0), "--");
    EXPECT_EQ(code(1), "AD");
    EXPECT_EQ(code(2), "AE");
    EXPECT_EQ(code(240), "ZW");
    for (int32_t p = 2; p < MenuCountrySelector::kCountryCount; ++p)
        EXPECT_LT(code(p - 1), code(p)) << p;
    EXPECT_EQ(MenuCountrySelector::countryAt(241), 0);
    EXPECT_EQ(MenuCountrySelector::countryAt(-1), 0);
}

TEST_F(WidgetSelectorTest, ALetterJumpsToTheNextCountryAndWrapsAround) {
    int32_t position = 240; // ZW
    MenuCountrySelector selector(0, 0, 0, "Country", "", &position);
    pointAt(150, 0); // over the 512-wide frame, away from the arrows
    typeKey(selector, DIK_A);
    EXPECT_EQ(position, 1);
    EXPECT_TRUE(selector.bClicked);
    EXPECT_EQ(std::string(gameSettings->countryCode, 2), "AD");
    selector.consumeClick();
    typeKey(selector, DIK_A);
    EXPECT_EQ(position, 2); // AE, the next A
    selector.consumeClick();

    typeKey(selector, DIK_X); // no code begins with X
    EXPECT_EQ(position, 2);
    EXPECT_TRUE(selector.consumeClick());

    pointAt(600, 0); // off the item: letters do nothing
    typeKey(selector, DIK_J);
    EXPECT_EQ(position, 2);
    EXPECT_FALSE(selector.bClicked);
}

TEST_F(WidgetSelectorTest, TheChosenCountryGoesIntoTheSettingsWhileClicked) {
    int32_t position = 1;
    MenuCountrySelector selector(0, 0, 0, "Country", "", &position);
    pointAt(-256 + 24, 0); // the left arrow of the 512-wide frame
    click(selector);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(std::string(gameSettings->countryCode, 2), "--");
    EXPECT_FLOAT_EQ(gameSettings->location[0], 0);
    EXPECT_FLOAT_EQ(gameSettings->location[1], 0);
    EXPECT_FLOAT_EQ(gameSettings->location[2], -1);

    pointAt(150, 0);
    typeKey(selector, DIK_J);
    while (std::string(MenuCountrySelector::kCountries[MenuCountrySelector::countryAt(position)].code) !=
           "JP")
        typeKey(selector, DIK_J);
    const float lat = 36 * 3.14159265f / 180, lon = 138 * 3.14159265f / 180;
    EXPECT_EQ(std::string(gameSettings->countryCode, 2), "JP");
    EXPECT_NEAR(gameSettings->location[0], std::cos(lat) * std::sin(lon), 1e-5);
    EXPECT_NEAR(gameSettings->location[1], std::sin(lat), 1e-5);
    EXPECT_NEAR(gameSettings->location[2], -std::cos(lat) * std::cos(lon), 1e-5);

    // Still clicked: the record follows until the screen reads the click.
    std::memcpy(gameSettings->countryCode, "??", 2);
    frame(selector);
    EXPECT_EQ(std::string(gameSettings->countryCode, 2), "JP");
    selector.consumeClick();
    std::memcpy(gameSettings->countryCode, "??", 2);
    frame(selector);
    EXPECT_EQ(std::string(gameSettings->countryCode, 2), "??");
}

TEST_F(WidgetSelectorTest, AVolumeClickAppliesTheSettings) {
    int32_t volume = 10;
    MenuVolumeSelector selector(0, 0, 0, "Music", "", &volume, 0, 24);
    gameSettings->maxFps = 40;
    qel->timer.frameDuration = 0;
    pointAt(0, 0);
    click(selector);
    EXPECT_EQ(volume, 10);
    EXPECT_TRUE(selector.consumeClick());
    EXPECT_DOUBLE_EQ(qel->timer.frameDuration, 1.0 / 40);
}

} // namespace
