// What the game's roles draw in a running local game: the server nothing in release
// mode, else its tree and statistics unless F3 is held; the client its tree and
// statistics, except while F2 is held outside release mode. A marker object in each
// role's tree shows the tree; the statistics are what debug bit 0x200 adds.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "engine/core/ResourceManager.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/QelInput.h"
#include "engine/media/Renderable.h"
#include "engine/media/Texture.h"
#include "engine/net/NetRootObject.h"
#include "qelplat/input_backend.h"
#include "qelplat/media_backend.h"
#include "session/SessionFixture.h"

namespace {

constexpr int kF2 = 0x3C;
constexpr int kF3 = 0x3D;

struct DrawCase {
    const char* name;
    bool server;
    bool releaseMode;
    int heldKey; // 0: none
    bool drawsTree;
    bool drawsStats;
};

void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.name; }

class GameRolesDrawTest : public test::SessionFixture, public ::testing::WithParamInterface<DrawCase> {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        giveGlyphs(medium.get()); // the statistics' font draws its text
        addTexture("treeMarker", 16, 16, 1);
        markerTexture = static_cast<Texture*>(qel->resourceManager->find("treeMarker"));
    }
    void TearDown() override {
        plat::null::setKey(kF2, false);
        plat::null::setKey(kF3, false);
        qel->debugLevel = 0;
        SessionFixture::TearDown();
    }

    // A bare root holding a visible object of the marker texture at the centre: the
    // game itself is not needed to see whether the tree is drawn.
    void markTree(NetRole& role) {
        THEROLE = &role;
        role.registerObject(new NetRootObject, 1);
        THEROLE = nullptr;
        auto* marker = new Renderable;
        marker->setSkin(markerTexture->skins[0]);
        marker->setPosition(0, 0, 0);
        role.root->append(marker);
    }
    struct Drawn {
        size_t draws = 0;
        bool marker = false;
    };
    Drawn renderWith(NetRole& role, int32_t debugLevel) {
        qel->debugLevel = debugLevel;
        plat::null::clearDrawRecords();
        qel->graphics->dxDevice->BeginScene();
        role.render();
        qel->graphics->dxDevice->EndScene();
        Drawn d;
        for (const plat::null::DrawRecord& r : plat::null::drawRecords()) {
            ++d.draws;
            d.marker = d.marker || r.texture == markerTexture->dxTexture;
        }
        return d;
    }

    Texture* markerTexture = nullptr;
};

TEST_P(GameRolesDrawTest, DrawsAsTheModeAndTheHeldKeySay) {
    const DrawCase& c = GetParam();
    NetRole& role = c.server ? static_cast<NetRole&>(*harness->server) : *harness->client;
    markTree(role);

    qel->releaseMode = c.releaseMode;
    if (c.heldKey) plat::null::setKey(c.heldKey, true);
    qel->input->update();
    const Drawn plain = renderWith(role, 0);
    const Drawn withStats = renderWith(role, 0x200);
    qel->releaseMode = true;

    EXPECT_EQ(plain.marker, c.drawsTree);
    EXPECT_EQ(withStats.marker, c.drawsTree);
    EXPECT_EQ(withStats.draws > plain.draws, c.drawsStats);
    if (!c.drawsTree && !c.drawsStats) {
        EXPECT_EQ(withStats.draws, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameRolesDrawTest,
    ::testing::Values(DrawCase{"ServerInReleaseMode", true, true, 0, false, false},
                      DrawCase{"ServerInReleaseModeWithF3", true, true, kF3, false, false},
                      DrawCase{"ServerOutsideReleaseMode", true, false, 0, true, true},
                      DrawCase{"ServerWithF3", true, false, kF3, false, false},
                      DrawCase{"ServerWithF2", true, false, kF2, true, true},
                      DrawCase{"ClientInReleaseMode", false, true, 0, true, true},
                      DrawCase{"ClientInReleaseModeWithF2", false, true, kF2, true, true},
                      DrawCase{"ClientOutsideReleaseMode", false, false, 0, true, true},
                      DrawCase{"ClientWithF2", false, false, kF2, false, false},
                      DrawCase{"ClientWithF3", false, false, kF3, true, true}),
    [](const ::testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

} // namespace
