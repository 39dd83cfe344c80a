// The role's statistics overlay on the null device: drawn only with debug bit 0x200,
// one line below the other from the given corner, 20 units before each heading and
// 10 before every other line, with a block per node and a line per class of calls.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Packet.h"
#include "engine/core/Qel.h"
#include "engine/media/FontQuad.h"
#include "engine/net/NetRole.h"
#include "media/FontFixture.h"

namespace {

constexpr float kX = -390;
constexpr float kY = 280;

// The gaps above each line as the overlay lists them (no connection, so no graphs).
std::vector<float> expectedGaps(int nodes, int callClasses) {
    std::vector<float> gaps = {20, 20};                   // hostUID, STATS (in/out)
    gaps.insert(gaps.end(), 6, 10);                       // packets .. outOfOrder
    gaps.insert(gaps.end(), {20, 20, 20});                // STATE, objectMap, PACKET CONTENTS
    gaps.insert(gaps.end(), 5, 10);                       // four commands, inQsimulated
    gaps.push_back(20);                                   // NODES
    gaps.insert(gaps.end(), size_t(5 * nodes), 10);       // each node's five lines
    gaps.push_back(10);                                   // inQready
    gaps.push_back(20);                                   // OUTGOING RPCs
    gaps.insert(gaps.end(), size_t(callClasses), 10);     // one per class of calls sent
    return gaps;
}

struct StatsCase {
    const char* name;
    int nodes;
    int callClasses;
};
void PrintTo(const StatsCase& c, std::ostream* os) { *os << c.name; }


class NetRoleStatsTest : public test::FontFixture, public ::testing::WithParamInterface<StatsCase> {
protected:
    void SetUp() override {
        FontFixture::SetUp();
        ASSERT_EQ(graphics->dxDevice->BeginScene(), D3D_OK);
        // Every printable character but the space, 3 x 6, hanging from its top-left.
        font = std::make_unique<FontQuad>();
        font->addSourceTexture(glyphTexture(std::vector<test::GlyphSize>('~' - '!' + 1, {3, 6})), '!');
        font->bUseCache = false;
    }
    void TearDown() override {
        graphics->dxDevice->EndScene();
        font.reset();
        FontFixture::TearDown();
    }

    // The tops of the lines drawn, in drawing order: a new line starts where the top changes.
    std::vector<float> lineTops() {
        std::vector<float> tops;
        for (const test::DrawnQuad& q : test::drawnQuads())
            if (tops.empty() || q.top != tops.back()) tops.push_back(q.top);
        return tops;
    }

    std::unique_ptr<FontQuad> font;
};

TEST_P(NetRoleStatsTest, EachLineStandsItsGapBelowTheLast) {
    const StatsCase& c = GetParam();
    NetRole role(true);
    for (int k = 0; k < c.nodes; ++k) {
        Packet from;
        from.address = NetAddress(NetAddress::LOCALHOST, uint16_t(5000 + k));
        role.addNode(&from, "peer");
    }
    for (int k = 0; k < c.callClasses; ++k) role.rpcCountLast[k] = 3;

    theQel->debugLevel = 0;
    plat::null::clearDrawRecords();
    role.dumpStats(kX, kY, 0, font.get());
    EXPECT_TRUE(test::drawnQuads().empty());

    theQel->debugLevel = 0x200;
    plat::null::clearDrawRecords();
    role.dumpStats(kX, kY, 0, font.get());
    theQel->debugLevel = 0;

    std::vector<float> expected;
    float y = kY;
    for (float gap : expectedGaps(c.nodes, c.callClasses)) expected.push_back(y -= gap);
    EXPECT_EQ(lineTops(), expected);
    // The first glyph of the first line sits at the corner's x.
    const std::vector<test::DrawnQuad> quads = test::drawnQuads();
    ASSERT_FALSE(quads.empty());
    EXPECT_FLOAT_EQ(quads.front().left, kX);
}

INSTANTIATE_TEST_SUITE_P(Cases, NetRoleStatsTest,
                         ::testing::Values(StatsCase{"Alone", 0, 0}, StatsCase{"TwoNodesAndCalls", 2, 2}),
                         [](const ::testing::TestParamInfo<StatsCase>& info) { return std::string(info.param.name); });

} // namespace
