// The two bonuses a player's kills earn: the multi-kill, judged one second after a
// streak of kills each within a second of the last (none in a wave in which a super
// weapon went off), and the early bird for the first kill of a wave in its first five
// seconds. Judged on the server, scored and shown on the client.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "enemies/EnemyPlayersFixture.h"
#include "game/objects/BonusMessage.h"
#include "game/session/ContextHUD.h"
#include "language/Language.h"

namespace test {
namespace {

class KillBonusTest : public EnemyPlayersFixture {
protected:
    void SetUp() override {
        EnemyPlayersFixture::SetUp();
        joinAndPlay();
    }

    GameController* serverGC() const { return serverRoot()->gameController; }

    // A chicken that does not attack, put where nothing else is, and at once every
    // enemy hit by the ship's area damage on every host: this one dies.
    void killOne() {
        onServer([&] {
            auto* c = new Chicken;
            THEROLE->registerObject(c);
            c->construct();
            c->rpc_netPostReplicate();
            c->rpc_netPostInitialState();
            c->firstAttackDelay = 1000;
            c->motionSequencer->setRelOutput(D3DXVECTOR3(300, 200, 0), 0, 0);
            serverGC()->enemyLayer->rpc_addChild(c);
            serverGC()->damage(serverShip(), 1000000, 2, D3DXVECTOR3(300, 200, 0));
        });
    }

    // The titles and second lines of the client's bonus panels of one kind.
    std::vector<std::string> panels(int32_t titleKey) const {
        std::vector<std::string> lines;
        for (BasicLink* l = clientRoot()->gameController->hud->bonusList.firstChild; l; l = l->next) {
            const auto* panel = static_cast<const BonusMessage*>(l);
            if (panel->line1 == qel->language->text(titleKey)) lines.push_back(panel->line2);
        }
        return lines;
    }
};

struct StreakCase {
    const char* name;
    std::vector<int> framesBetween; // before each kill after the first
    bool bSuperWeaponUsed;
    std::vector<std::string> bonusLines; // the multi-kill panels shown
    int32_t largestMultikill;
};

void PrintTo(const StreakCase& c, std::ostream* os) { *os << c.name; }

class KillStreakTest : public KillBonusTest, public ::testing::WithParamInterface<StreakCase> {};

TEST_P(KillStreakTest, AStreakIsJudgedOneSecondAfterItsLastKill) {
    const StreakCase& c = GetParam();
    // Long into the wave: no early bird.
    serverGC()->waveStats.setFlightTime(60);
    if (c.bSuperWeaponUsed) serverGC()->waveStats.addMissilesUsed(1);
    killOne();
    for (int gap : c.framesBetween) {
        frames(gap);
        killOne();
    }
    const int32_t afterKills = serverPlayer()->_score;
    // Not yet within the second after the last kill.
    frames(60);
    EXPECT_EQ(serverPlayer()->_score, afterKills);
    frames(10);
    settle();
    const int32_t bonus = c.bonusLines.empty() ? 0 : 100 * int32_t(c.framesBetween.size() + 1);
    EXPECT_EQ(serverPlayer()->_score, afterKills + bonus);
    EXPECT_EQ(clientPlayer()->_score, serverPlayer()->_score);
    EXPECT_EQ(panels(TEXT_BONUSNAME6), c.bonusLines);
    EXPECT_EQ(serverGC()->waveStats.largestMultikill, c.largestMultikill);
    // Judged once: the streak starts again from nothing.
    EXPECT_EQ(serverPlayer()->killStreak, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Streaks, KillStreakTest,
    ::testing::Values(StreakCase{"FourHalfASecondApart", {32, 32, 32}, false, {"400"}, 4},
                      StreakCase{"FiveInOneFrameAndJustUnderASecond", {0, 60, 0, 0}, false, {"500"}, 5},
                      StreakCase{"Three", {32, 32}, false, {}, 3},
                      StreakCase{"FourWithAGapOfMoreThanASecond", {32, 70, 32}, false, {}, 2},
                      StreakCase{"FourAfterASuperWeapon", {32, 32, 32}, true, {}, 0}),
    [](const ::testing::TestParamInfo<StreakCase>& info) { return std::string(info.param.name); });

struct EarlyBirdCase {
    const char* name;
    double waveTime;
    std::vector<std::string> bonusLines;
};

void PrintTo(const EarlyBirdCase& c, std::ostream* os) { *os << c.name; }

class EarlyBirdTest : public KillBonusTest, public ::testing::WithParamInterface<EarlyBirdCase> {};

TEST_P(EarlyBirdTest, OnlyTheFirstKillOfAWaveBeforeFiveSecondsGivesIt) {
    const EarlyBirdCase& c = GetParam();
    serverGC()->planet = clientRoot()->gameController->planet = 3;
    serverGC()->waveStats.setFlightTime(c.waveTime);
    killOne();
    // A second kill soon after never gives it.
    serverGC()->waveStats.setFlightTime(c.waveTime + 0.1);
    frames(2);
    killOne();
    settle();
    EXPECT_EQ(panels(TEXT_BONUSNAME10), c.bonusLines);
    EXPECT_EQ(serverGC()->waveStats.getEnemiesKilled(), 2);
}

// In star system 3 the bonus is worth 3000.
INSTANTIATE_TEST_SUITE_P(WaveTimes, EarlyBirdTest,
                         ::testing::Values(EarlyBirdCase{"At4Point9Seconds", 4.9, {"3,000"}},
                                           EarlyBirdCase{"At5Seconds", 5.0, {}},
                                           EarlyBirdCase{"AtTheStart", 0.0, {"3,000"}}),
                         [](const ::testing::TestParamInfo<EarlyBirdCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(KillBonusTest, TheEarlyBirdAddsItsPointsOnBothHosts) {
    serverGC()->planet = clientRoot()->gameController->planet = 3;
    serverGC()->waveStats.setFlightTime(5.0);
    killOne();
    settle();
    const int32_t late = serverPlayer()->_score;
    // A new wave: the next first kill is early.
    serverGC()->waveStats.setEnemiesKilled(0);
    serverGC()->waveStats.setFlightTime(4.9);
    killOne();
    settle();
    EXPECT_EQ(serverPlayer()->_score, 2 * late + 3000);
    EXPECT_EQ(clientPlayer()->_score, serverPlayer()->_score);
}

} // namespace
} // namespace test
