// The galaxy map: which systems are named, when the ship waits, flies and arrives,
// the fade and the end, the ladder behind the ship and the glints.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "cutscenes/CutsceneFixture.h"
#include "engine/core/ContextManager.h"
#include "game/cutscenes/CutsceneGalaxy.h"
#include "game/cutscenes/CutsceneProps.h"
#include "game/menus/TextLabel.h"
#include "game/objects/ScreenFader.h"
#include "language/Language.h"

namespace {

// Builds the galaxy map for single routes and checks its labels, its distances and the timing of
// its flight, then tests the ladder and the glints on objects of their own. Labels are gathered
// from the map's children and compared as a set with names from the language table, so neither
// order nor repeats matter. The flight tests step one map through rising times placed just before
// and after each change.
class GalaxyTest : public test::CutsceneFixture {
protected:
    std::set<std::string> labels(const CutsceneGalaxyMap& map) const {
        std::set<std::string> out;
        // The cast to QelBase is unchecked, so each child must be one. The dynamic_cast then
        // passes over those that are not labels.
        for (BasicLink* l = map.firstChild; l; l = l->next)
            if (auto* label = dynamic_cast<TextLabel*>(static_cast<QelBase*>(l)))
                out.insert(label->text);
        return out;
    }
    // Relies on the planet names having consecutive keys from TEXT_PLANETNAME0 on.
    std::string planet(int j) const { return qel->language->text(TEXT_PLANETNAME0 + j); }
};

struct LabelCase {
    int route;
    std::set<int> named;
};

class GalaxyLabelTest : public GalaxyTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(GalaxyLabelTest, TheSystemsReachedAndTheLastOneAreNamed) {
    const LabelCase c = GetParam();
    CutsceneGalaxyMap map(c.route, stream("musicTheme"));
    std::set<std::string> expected;
    for (int j : c.named)
        expected.insert(planet(j));
    EXPECT_EQ(labels(map), expected);
}

// Each map names systems 1 up to its route number, plus system 12. Even route 10 therefore leaves
// out system 11.
INSTANTIATE_TEST_SUITE_P(Routes, GalaxyLabelTest,
                         ::testing::Values(LabelCase{1, {1, 12}}, LabelCase{5, {1, 2, 3, 4, 5, 12}},
                                           LabelCase{10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12}}));

// The leg numbered route runs from that system's distance along the route to the next one's.
struct LegCase {
    int route;
    float from;
    float to;
};

class GalaxyLegTest : public GalaxyTest, public ::testing::WithParamInterface<LegCase> {};

TEST_P(GalaxyLegTest, TheShipWaitsFourSecondsFliesEightAndTheMapFadesAndEnds) {
    const LegCase c = GetParam();
    CutsceneGalaxyMap map(c.route, stream("musicYolk"));
    EXPECT_EQ(map.music, stream("musicYolk"));
    EXPECT_FLOAT_EQ(map.systemDistances[c.route], c.from);
    EXPECT_FLOAT_EQ(map.systemDistances[c.route + 1], c.to);
    D3DXVECTOR3 start;
    map.route.evaluate(start, c.from);

    // The times bracket each change: 3.9 is inside the 4 s wait, 12.5 is past the arrival at 4 + 8
    // = 12, 14.1 finds the fade begun, and 15.9 and 16.1 enclose the end.
    run(map, 3.9);
    EXPECT_NEAR(map.ship->position.x, start.x, 1e-3);
    EXPECT_NEAR(map.ship->position.y, start.y, 1e-3);
    EXPECT_FLOAT_EQ(map.ship->enginePower.value, 0.25f);
    run(map, 8.0);
    EXPECT_GT(map.legProgress.value, c.from);
    EXPECT_GT(map.ship->enginePower.value, 0.9f); // half-way: full power
    run(map, 12.5);
    EXPECT_FLOAT_EQ(map.legProgress.value, c.to);
    EXPECT_FLOAT_EQ(map.ship->enginePower.value, 0.25f);
    EXPECT_FLOAT_EQ(stack->screenFader->target, 0.0f);
    run(map, 14.1);
    EXPECT_FLOAT_EQ(stack->screenFader->target, 1.0f);
    run(map, 15.9);
    EXPECT_FALSE(map.bDone);
    run(map, 16.1);
    EXPECT_TRUE(map.bDone);
}

INSTANTIATE_TEST_SUITE_P(Legs, GalaxyLegTest,
                         ::testing::Values(LegCase{1, 0.0f, 734.0f}, LegCase{10, 4420.0f, 4720.0f}));

TEST_F(GalaxyTest, TheLastSystemLiesAtTheEndOfTheRouteWhichNoMapFlies) {
    CutsceneGalaxyMap map(10, stream("musicTheme"));
    // Map 10 ends its flight at 4720, so the stretch from there to system 12 is never flown.
    EXPECT_FLOAT_EQ(map.systemDistances[12], map.route.totalLength);
    EXPECT_GT(map.route.totalLength, 4720.0f);
    EXPECT_EQ(map.route.segmentCount(), 16);
}

TEST_F(GalaxyTest, ALadderOfLengthZeroIsTwoRungsAtTheStart) {
    CutsceneGalaxyMap map(1, stream("musicTheme"));
    CutsceneLadder ladder;
    ladder.build(map.route, 0.0f);
    ASSERT_EQ(ladder.quad->vbuffer.vertices, 4);
    D3DXVECTOR3 start;
    map.route.evaluate(start, 0.0f);
    for (int v = 0; v < 4; ++v) {
        const Vertex& vertex = ladder.quad->vbuffer.pVertices[v];
        // Every vertex lies half a width from the start point, so both rungs fall on the same
        // place.
        EXPECT_NEAR(std::hypot(vertex.x - start.x, vertex.y - start.y), ladder.halfWidth, 1e-3);
        EXPECT_EQ(vertex.u, 0.0f);
    }
    ladder.build(map.route, 100.0f);
    // The integer division gives 8, and 8 + 2 makes 10 rungs of two vertices each, 20 in all.
    EXPECT_EQ(ladder.quad->vbuffer.vertices, 2 * (100 / 12 + 2));
    // A negative length builds the same two rungs as zero.
    ladder.build(map.route, -5.0f);
    EXPECT_EQ(ladder.quad->vbuffer.vertices, 4);
}

TEST_F(GalaxyTest, GlintsNeverAppearInTheFirstFrameAndAtMostOneAFrameAfter) {
    Galaxy galaxy;
    // The galaxy holds one child that is not a glint, hence the 1 taken off.
    const auto glints = [&] { return int(galaxy.count()) - 1; };
    double time = kFrame;
    galaxy.tick(time, kFrame);
    EXPECT_EQ(glints(), 0);
    EXPECT_GT(galaxy.nextGlintTime, time);
    int seen = 0;
    for (int i = 0; i < 64 * 20; ++i) {
        time += kFrame;
        const int before = glints();
        galaxy.tick(time, kFrame);
        EXPECT_LE(glints(), before + 1);
        // Only a rise is counted. A glint that appears in the frame another one dies leaves the
        // count level and is missed, so seen can fall short of the true number.
        seen += glints() > before;
    }
    // Over 20 s, the longest gap of 1.0 s gives 20 glints and the shortest of 0.1 s gives 200.
    EXPECT_GE(seen, 20);  // one every 0.1 ... 1.0 s
    EXPECT_LE(seen, 200);
    EXPECT_LT(glints(), 10); // each lives 1 to 2 s
}

} // namespace
