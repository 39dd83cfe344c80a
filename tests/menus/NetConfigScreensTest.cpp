// The network wizard's last pages: the connection type sets the most players and the
// selector's limit, NEXT hands over to the country page, and there FINISH waits for a
// place, chosen by the country list or by a press on the map.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "game/menus/ContextNetworkConfig.h"
#include "game/menus/FramedPanel.h"
#include "game/menus/MenuButton.h"
#include "game/menus/MenuSelector.h"
#include "game/menus/WorldMap.h"
#include "menus/FrontEndFixture.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

class NetConfigScreensTest : public test::FrontEndFixture {
protected:
    // The base SetUp runs first, because the crosshair texture is added to what it has set up.
    void SetUp() override {
        FrontEndFixture::SetUp();
        addTexture("crosshair", 16, 16, 1);
    }
    // An arrow lies kArrowInset inside the frame's left or right edge, so the press goes to half
    // the frame's width less that inset from the selector's centre, at the selector's own height.
    void clickArrow(const MenuSelector* selector, bool right) {
        const float reach = selector->normalFrame()->width / 2 - MenuSelector::kArrowInset;
        clickAt(selector->position.x + (right ? reach : -reach), selector->position.y);
    }
    D3DXVECTOR3 location() const {
        return D3DXVECTOR3(gameSettings->location[0], gameSettings->location[1], gameSettings->location[2]);
    }
    // The tolerance is needed because sine and cosine of a float angle seldom come out exact: the
    // cosine of a quarter turn is about -4e-8, not 0.
    static void expectNear(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
        EXPECT_NEAR(a.x, b.x, 1e-5f);
        EXPECT_NEAR(a.y, b.y, 1e-5f);
        EXPECT_NEAR(a.z, b.z, 1e-5f);
    }
};

TEST_F(NetConfigScreensTest, TheConnectionTypeSetsTheMostPlayers) {
    // Indexed by connection type, so type 3 allows four players.
    const int32_t limits[] = {2, 2, 3, 4};
    for (int32_t type = 0; type < 4; ++type)
        EXPECT_EQ(ContextNetworkConfig::playerLimit(type), limits[type]) << type;
    // A type outside 0 to 3 gets the lowest limit, 2.
    EXPECT_EQ(ContextNetworkConfig::playerLimit(77), 2); // a damaged record

    // Both fields are set before the page is built, since the constructor itself raises the 2 to
    // type 3's limit of 4.
    gameSettings->connectionType = 3;
    gameSettings->maxPlayers = 2;
    auto* page = open(new ContextNetworkConfig);
    EXPECT_EQ(gameSettings->maxPlayers, 4); // at once, when built
    clickArrow(page->maxPlayersSelector, false);
    EXPECT_EQ(gameSettings->maxPlayers, 3); // the user may lower it

    // Down to dial-up: back to two, and the selector cannot go above.
    for (int i = 0; i < 3; ++i)
        clickArrow(page->connectionSelector, false);
    // Three presses go 3, 2, 1, 0. The limits on the way are 3, 2 and 2, so the 3 players chosen
    // above end as 2.
    EXPECT_EQ(gameSettings->connectionType, 0);
    EXPECT_EQ(gameSettings->maxPlayers, 2);
    EXPECT_EQ(page->maxPlayersSelector->maximum, 2);
    // The selector already stands at its maximum, so a press to the right changes nothing.
    clickArrow(page->maxPlayersSelector, true);
    EXPECT_EQ(gameSettings->maxPlayers, 2);

    // Up to cable: three.
    clickArrow(page->connectionSelector, true);
    // Type 1 keeps the limit at 2 and type 2 lifts it to 3. The player count rises with it, so a
    // new type sets the count to its limit and does not merely cut it down.
    clickArrow(page->connectionSelector, true);
    EXPECT_EQ(gameSettings->connectionType, 2);
    EXPECT_EQ(gameSettings->maxPlayers, 3);
}

TEST_F(NetConfigScreensTest, NextClosesTheConfigurationAndOpensTheCountryPage) {
    auto* page = open(new ContextNetworkConfig);
    EXPECT_EQ(page->nextButton->position, D3DXVECTOR3(300, -250, 0));
    clickAt(300, -250);
    EXPECT_TRUE(page->bDone);
    // The country page is on the stack as soon as the press is handled, before any further tick.
    auto* country = dynamic_cast<ContextSelectCountry*>(top());
    ASSERT_NE(country, nullptr);
    // The finished configuration page is not on top, so this tick leaves it in place and its
    // pointer may still be compared below.
    tickStack();
    EXPECT_EQ(top(), country);
    EXPECT_EQ(country->prev, page); // done beneath it, so it goes when the country page goes
    clickAt(-300, -250);            // CANCEL
    tickStack();
    // One tick takes off both pages: the cancelled country page and the finished one under it.
    EXPECT_EQ(top(), &base);
    EXPECT_FALSE(gameSettings->bLocationSet);
}

// On a map 360 wide and 180 high one unit is one degree. The cases fit x as longitude and y as
// latitude: (sin x cos y, sin y, -cos x cos y). For (0, 45) that gives (0, 0.707, -0.707). The
// left and right edges, -180 and 180, meet in the same direction.
TEST_F(NetConfigScreensTest, MapPointsTurnIntoGlobeDirections) {
    struct Case {
        float x, y;
        D3DXVECTOR3 direction;
    } cases[] = {
        {0, 0, {0, 0, -1}},   {90, 0, {1, 0, 0}},
        {-90, 0, {-1, 0, 0}}, {180, 0, {0, 0, 1}},
        {-180, 0, {0, 0, 1}}, {0, 90, {0, 1, 0}},
        {0, -90, {0, -1, 0}}, {0, 45, {0, std::sin(kPi / 4), -std::cos(kPi / 4)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        expectNear(ContextSelectCountry::mapPointToDirection(c.x, c.y, 360, 180), c.direction);
    }
}

TEST_F(NetConfigScreensTest, FinishWaitsForAPlaceChosenOnTheMap) {
    auto* page = open(new ContextSelectCountry);
    expectNear(location(), D3DXVECTOR3(0, 0, -1));
    tickStack();
    EXPECT_TRUE(page->finishButton->bDisabled);

    clickAt(0, 0); // the unchosen default itself
    tickStack();
    // The map's centre gives (0, 0, -1), the same direction as before a choice, so this press does
    // not count as one.
    EXPECT_TRUE(page->finishButton->bDisabled);

    // A copy, so that it keeps the old place when the marker moves.
    const D3DXVECTOR3 pinBefore = page->worldMap->marker->position;
    clickAt(90, 0);
    expectNear(location(), D3DXVECTOR3(1, 0, 0));
    EXPECT_NE(page->worldMap->marker->position, pinBefore);
    // FINISH is looked at after a tick, here and above, as the press alone is not expected to have
    // changed its state yet.
    tickStack();
    EXPECT_FALSE(page->finishButton->bDisabled);

    clickAt(300, -250);
    EXPECT_TRUE(page->bDone);
    // Choosing a place only fills in the location; this flag is checked once FINISH has closed the
    // page.
    EXPECT_TRUE(gameSettings->bLocationSet);
}

TEST_F(NetConfigScreensTest, OverTheMapTheCrosshairTakesThePointersPlace) {
    auto* page = open(new ContextSelectCountry);
    // The pointer's coordinates have the page's centre at (400, 300), so this is (50, 20) on the
    // page.
    movePointerTo(400 + 50, 300 + 20);
    tickStack();
    EXPECT_FALSE(page->bPointerVisible);
    EXPECT_FALSE(page->crosshair->bHidden);
    EXPECT_EQ(page->crosshair->position, D3DXVECTOR3(50, 20, 0));

    // With 90 units to a quarter turn the map ends at 180, so x = 200 is outside it. The press
    // brings the pointer back and leaves the location alone.
    clickAt(200, 20); // beside the map
    EXPECT_TRUE(page->bPointerVisible);
    EXPECT_TRUE(page->crosshair->bHidden);
    expectNear(location(), D3DXVECTOR3(0, 0, -1));
}

TEST_F(NetConfigScreensTest, AChosenCountryMovesThePinAndAllowsFinish) {
    auto* page = open(new ContextSelectCountry);
    const D3DXVECTOR3 pinBefore = page->worldMap->marker->position;
    clickArrow(page->countrySelector, true);
    EXPECT_EQ(gameSettings->countryIndex, 1);
    // An exact comparison will do here, as the test only asks that the direction has changed, not
    // where it points.
    EXPECT_NE(location(), D3DXVECTOR3(0, 0, -1));
    EXPECT_NE(page->worldMap->marker->position, pinBefore);
    tickStack();
    EXPECT_FALSE(page->finishButton->bDisabled);
}

} // namespace
