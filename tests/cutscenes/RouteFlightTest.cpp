// The route and flight cutscenes: where the hero is at the script's moments, the big
// ship's crew bubbles, the comets, Saturn's place in the drawing order, and when
// each one ends.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

#include "cutscenes/CutsceneFixture.h"
#include "engine/core/ContextManager.h"
#include "game/cutscenes/CutsceneFlight.h"
#include "game/cutscenes/CutsceneGalaxy.h"
#include "game/cutscenes/CutsceneProps.h"
#include "game/cutscenes/CutsceneRoute.h"
#include "game/objects/ScreenFader.h"
#include "game/objects/SpeechBubble.h"

namespace {

template <class T> std::vector<T*> childrenOf(const QelBase* node) {
    std::vector<T*> out;
    for (BasicLink* l = node->firstChild; l; l = l->next)
        if (auto* t = dynamic_cast<T*>(static_cast<QelBase*>(l)))
            out.push_back(t);
    return out;
}

class RouteFlightTest : public test::CutsceneFixture {
protected:
    void expectHeroAtFraction(CutsceneRoute& c, float fraction, float tolerance = 0.5f) {
        D3DXVECTOR3 p;
        c.route.evaluateAtFraction(p, fraction);
        EXPECT_NEAR(c.ship->position.x, p.x, tolerance) << "at " << c.clock;
        EXPECT_NEAR(c.ship->position.y, p.y, tolerance) << "at " << c.clock;
    }
};

TEST_F(RouteFlightTest, TheBillboardHeroStopsAtFiftyFivePercentTalkingThenFliesOn) {
    CutsceneBillboard c;
    run(c, 7.1);
    expectHeroAtFraction(c, 0.55f);
    run(c, 32.9);
    expectHeroAtFraction(c, 0.55f);
    EXPECT_FLOAT_EQ(c.ship->enginePower.value, 0.25f);
    run(c, 38.05);
    expectHeroAtFraction(c, 1.0f);
    EXPECT_FLOAT_EQ(stack->screenFader->target, 1.0f);
}

TEST_F(RouteFlightTest, TheFoodDetourHeroSwingsOutToTheSignAndTurnsBack) {
    CutsceneFoodDetour c;
    const struct {
        double time;
        float fraction;
    } stops[] = {{5.05, 0.2f}, {13.05, 0.5f}, {20.05, 0.75f}, {58.05, 1.0f}};
    for (const auto& s : stops) {
        run(c, s.time);
        expectHeroAtFraction(c, s.fraction);
    }
}

TEST_F(RouteFlightTest, TheSignsBobWhateverTheScriptDoes) {
    CutsceneEnterprise c;
    for (double t : {0.5, 3.0, 20.0}) {
        run(c, t);
        EXPECT_NEAR(c.sign->position.x, 120.0f, 1e-4);
        EXPECT_NEAR(c.sign->position.y, 4.0f * std::cos(float(c.clock)), 1e-4);
    }
}

TEST_F(RouteFlightTest, TheBigShipsCrewSpeaksFromThreePlacesMirroredOnTheLeft) {
    CutsceneEnterprise c;
    EXPECT_FLOAT_EQ(c.ship->enginePower.target, 2.0f);
    std::set<std::pair<long, float>> seen; // x, scale x
    while (c.clock < 33.0) {
        step(c, kFrame);
        for (SpeechBubble* b : childrenOf<SpeechBubble>(c.sceneNode))
            seen.emplace(std::lround(b->position.x), b->scale.x);
    }
    const std::set<std::pair<long, float>> expected = {{70, -1.0f}, {130, 1.0f}, {200, 1.0f}};
    EXPECT_EQ(seen, expected);
    // The hero has flown the whole route by 10.001 and stays at its end.
    expectHeroAtFraction(c, 1.0f, 2.0f);
    EXPECT_NEAR(c.camera->position.y, 0.0f, 1e-3);
}

TEST_F(RouteFlightTest, FourCometsOvertakeTheHeroWhichSpinsThreeTurnsAndFacesRightAgain) {
    CutsceneComets c;
    run(c, 6.0);
    EXPECT_TRUE(childrenOf<PropComet>(c.sceneNode).empty());
    run(c, 6.05);
    const auto comets = childrenOf<PropComet>(c.sceneNode);
    ASSERT_EQ(comets.size(), 4u);
    const float scales[] = {0.5f, 0.5f - 0.25f / 3.0f, 0.5f - 0.5f / 3.0f, 0.25f};
    for (size_t i = 0; i < comets.size(); ++i) {
        EXPECT_NEAR(comets[i]->scale.x, scales[i], 1e-5);
        EXPECT_FLOAT_EQ(comets[i]->speed, 600.0f);
        EXPECT_LT(comets[i]->position.x, c.camera->visibleRect(0).x0);
    }
    run(c, 12.1);
    EXPECT_NEAR(std::cos(c.ship->heading), 1.0f, 1e-3);
    EXPECT_NEAR(c.ship->position.x, 10 * 400.0f, 0.5f);
    run(c, 82.0);
    EXPECT_NEAR(c.ship->position.x, 10 * 400.0f, 0.5f);
    run(c, 86.0);
    EXPECT_NEAR(c.ship->position.x, 12 * 400.0f, 2.0f);
}

TEST_F(RouteFlightTest, TheArrivalWaitsOffScreenFliesInAndSaturnIsDrawnAfterTheNarration) {
    CutsceneArrivingAtSol c;
    EXPECT_EQ(c.music, stream("musicTheme"));
    EXPECT_EQ(c.saturn->parent, &c);
    EXPECT_EQ(c.textLayer->next, c.saturn);
    run(c, 0.9);
    EXPECT_NEAR(c.ship->position.x, 3 * 400.0f, 1e-3);
    run(c, 5.05);
    EXPECT_NEAR(c.ship->position.x, 0.5f * 400.0f, 0.5f);
    EXPECT_NEAR(std::cos(c.ship->heading), -1.0f, 1e-5);
}

struct EndCase {
    const char* name;
    std::function<ContextCutscene*(test::CutsceneFixture&)> make;
    double end;
};

class CutsceneEndTest : public RouteFlightTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(CutsceneEndTest, FadesOutTwoSecondsBeforeItsLastEventEndsIt) {
    std::unique_ptr<ContextCutscene> c(GetParam().make(*this));
    const double end = GetParam().end;
    run(*c, end - 2.05);
    EXPECT_FLOAT_EQ(stack->screenFader->target, 0.0f);
    run(*c, end - 0.05);
    EXPECT_FLOAT_EQ(stack->screenFader->target, 1.0f);
    EXPECT_FALSE(c->bDone);
    run(*c, end + 0.05);
    EXPECT_TRUE(c->bDone);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, CutsceneEndTest,
    ::testing::Values(EndCase{"Billboard", [](auto&) { return new CutsceneBillboard; }, 40.0},
                      EndCase{"FoodDetour", [](auto&) { return new CutsceneFoodDetour; }, 60.0},
                      EndCase{"Enterprise", [](auto&) { return new CutsceneEnterprise; }, 39.001},
                      EndCase{"Comets", [](auto&) { return new CutsceneComets; }, 87.001},
                      EndCase{"ArrivingAtSol", [](auto&) { return new CutsceneArrivingAtSol; }, 29.0},
                      EndCase{"GalaxyMap", [](auto&) { return new CutsceneGalaxyMap(3, nullptr); }, 16.0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
