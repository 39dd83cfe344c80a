// The whole career on a server and a client role: every wave but the bosses' builds the
// enemies its place in the career calls for, of the right kinds and numbers, and both
// roles hold the same objects under the same ids with the same motion. Each wave is
// cleared with the wave-clearing cheat key as soon as it is playing.
#include <gtest/gtest.h>

#include <map>

#include "game/session/WaveTable.h"
#include "qelplat/input_backend.h"
#include "session/SessionStatesFixture.h"
#include "session/WaveFixture.h"

namespace {

using test::WaveCensus;

// What the waves of the career bring, by global wave.
std::map<int32_t, WaveCensus> expectedCareer() {
    auto chickens = [](int n) { WaveCensus c; c.chickens = n; return c; };
    auto make = [](int WaveCensus::*field, int n) { WaveCensus c; c.*field = n; return c; };
    std::map<int32_t, WaveCensus> career;
    const int cometCounts[9] = {20, 22, 24, 26, 28, 31, 33, 35, 37};
    for (int32_t s = 1; s <= 12; ++s) {
        for (int32_t w = 0; w < 9; ++w) {
            const int32_t g = 1 + 10 * (s - 1) + w;
            if (s == 5) {
                career[g] = make(&WaveCensus::comets, cometCounts[w]);
            } else if (s == 10) {
                career[g] = make(&WaveCensus::asteroids, 60);
            } else if (w == 8) {
                career[g] = make(&WaveCensus::presents, 60);
            } else if (w == 0) {
                career[g] = chickens(32);
            } else if (w == 3) {
                career[g] = chickens(64);
            } else if (w == 6) {
                career[g] = chickens(96);
            } else if (w == 5) {
                career[g] = g == 16 ? WaveCensus{} : make(&WaveCensus::asteroids, 60);
            }
        }
    }
    // The boss waves (built empty here).
    for (int32_t s = 0; s <= 12; ++s) career[10 * s] = WaveCensus{};

    const std::pair<int32_t, WaveCensus> table[] = {
        {2, chickens(64)},
        {3, make(&WaveCensus::balloons, 20)},
        {5, make(&WaveCensus::rockets, 12)},
        {8, chickens(60)},
        {12, chickens(48)},
        {13, chickens(60)},
        {15, make(&WaveCensus::drones, 12)},
        {18, chickens(48)},
        {22, chickens(50)},
        {23, make(&WaveCensus::saucers, 20)},
        {25, make(&WaveCensus::eggShips, 18)},
        {28, chickens(90)},
        {32, make(&WaveCensus::wandering, 30)},
        {33, chickens(60)},
        {35, chickens(80)},
        {38, chickens(66)},
        {52, chickens(72)},
        {53, make(&WaveCensus::eggShips, 25)},
        {55, make(&WaveCensus::balloons, 30)},
        {58, chickens(120)},
        {62, chickens(65)},
        {63, chickens(84)},
        {65, make(&WaveCensus::wandering, 45)},
        {68, chickens(72)},
        {72, make(&WaveCensus::drones, 40)},
        {73, make(&WaveCensus::rockets, 16)},
        {75, chickens(80)},
        {78, make(&WaveCensus::saucers, 35)},
        {82, chickens(96)},
        {83, chickens(90)},
        {85, make(&WaveCensus::eggShips, 24)},
        {88, chickens(102)},
        {102, chickens(120)},
        {103, chickens(72)},
        {105, chickens(56)},
        {108, make(&WaveCensus::balloons, 50)},
        {112, make(&WaveCensus::saucers, 40)},
        {113, make(&WaveCensus::wandering, 60)},
        {115, chickens(112)},
        {118, chickens(200)},
    };
    for (const auto& [g, census] : table) career[g] = census;
    return career;
}

class WaveCareerTest : public test::SessionStatesFixture {
protected:
    void SetUp() override {
        SessionStatesFixture::SetUp();
        // The real builders, not the flow tests' empty one; the boss waves build nothing
        // here (each boss has its own tests and resources).
        GameController::waveBuilder = [](GameController& gc, WaveBuilder builder, EnemyGroupStaggered* group) {
            if (builder != WaveBuilder::BOSS) buildWave(gc, builder, group);
        };
        test::addWaveResources(
            qel, [this](const char* name, int frames) { addTexture(name, 16, 16, frames); },
            [this](const std::string& name) { addSound(name); });
        global->settings->reserved684 = 1;
        // Both roles' motion beside their ids and classes (the cheat count is the
        // server's alone).
        harness->digestHook = [](NetRole& role, std::string& text) { text += test::motionDigest(role); };
    }
};

TEST_F(WaveCareerTest, EveryWaveBuildsItsEnemiesAlikeOnBothRoles) {
    const std::map<int32_t, WaveCensus> career = expectedCareer();
    ASSERT_EQ(career.size(), 121u);
    startAndJoin();
    for (const auto& [g, expected] : career) {
        SCOPED_TRACE(::testing::Message() << "global wave " << g);
        int32_t firstId = 0;
        ASSERT_TRUE(harness->stepUntil(
            [&] {
                const GameController* gc = gcServer();
                if (gc->wave == g && gc->stateBase.state == GameController::STATE_WAVE_START) return true;
                firstId = harness->server->nextObjectUID;
                return false;
            },
            4000));
        ASSERT_TRUE(harness->stepUntil(
            [&] {
                return harness->clientUpToDate() && gcClient()->wave == g &&
                       gcClient()->stateBase.state == GameController::STATE_WAVE_START;
            },
            64));
        EXPECT_EQ(WaveCensus::of(*harness->server, firstId), expected);
        EXPECT_EQ(WaveCensus::of(*harness->client, firstId), expected);
        ASSERT_EQ(harness->serverDigest(), harness->clientDigest());

        if (g == 120) break;
        runUntilState(GameController::STATE_PLAYING);
        pressKey(DIK_F8);
    }
}

} // namespace
