// The world map: the pin on the place a globe direction points to, for a map of
// either scale, and the map drawn before its pin.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/ResourceManager.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/Skin.h"
#include "game/menus/WorldMap.h"
#include "menus/ScreenFixture.h"

namespace {

class ScreenWorldMapTest : public test::ScreenFixture {};

struct PinCase {
    const char* name;
    D3DXVECTOR3 direction;
    float x, y; // offset from the centre of a 360 x 180 map at scale 1
};

class ScreenWorldMapPin : public ScreenWorldMapTest, public ::testing::WithParamInterface<PinCase> {};

TEST_P(ScreenWorldMapPin, ThePinStandsWhereTheDirectionPoints) {
    const PinCase& c = GetParam();
    for (const float scale : {1.0f, 0.5f}) {
        WorldMap map(20, -140, 0, scale, 1);
        map.placeMarker(c.direction);
        EXPECT_NEAR(map.marker->position.x, 20 + c.x * scale, 1e-3) << scale;
        EXPECT_NEAR(map.marker->position.y, -140 + c.y * scale, 1e-3) << scale;
        EXPECT_EQ(map.marker->position.z, 0);
        EXPECT_EQ(map.marker->scale, D3DXVECTOR3(1, 1, 1)); // the pin keeps its size
    }
}

INSTANTIATE_TEST_SUITE_P(Places, ScreenWorldMapPin,
                         ::testing::Values(PinCase{"DefaultLocationIsTheCentre", {0, 0, -1}, 0, 0},
                                           PinCase{"EastQuarter", {1, 0, 0}, 90, 0},
                                           PinCase{"WestQuarter", {-1, 0, 0}, -90, 0},
                                           PinCase{"NorthPoleTopEdge", {0, 1, 0}, 90, 90},
                                           PinCase{"SouthPoleBottomEdge", {0, -1, 0}, 90, -90},
                                           PinCase{"OppositeSideRightEdge", {0, 0, 1}, 180, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenWorldMapTest, TheMapIsTheWorldFrameAndItsPinAFrameOfThePushpin) {
    WorldMap map(0, 0, 0, 0.5f, 1);
    EXPECT_EQ(map.pSkin, qel->resourceManager->find("worldmap:0"));
    EXPECT_TRUE(map.bHasInvXform);
    EXPECT_EQ(map.scale, D3DXVECTOR3(0.5f, 0.5f, 1));
    ASSERT_NE(map.marker, nullptr);
    EXPECT_EQ(map.marker->parent, &map);
    EXPECT_EQ(map.marker->pSkin, qel->resourceManager->find("pushpin:1"));

    plat::null::clearDrawRecords();
    qel->graphics->dxDevice->BeginScene();
    map.render();
    qel->graphics->dxDevice->EndScene();
    const auto records = plat::null::drawRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_FLOAT_EQ(records[0].world._11, 0.5f); // the map first, scaled
    EXPECT_FLOAT_EQ(records[1].world._11, 1.0f); // then the pin
}

} // namespace
