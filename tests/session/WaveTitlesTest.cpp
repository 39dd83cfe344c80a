// What the client reads when a wave starts and when the game is lost: the title lines
// of the waves of every kind, the tip pair chosen by the wave that was lost, the
// catch-up power-ups with their Charity bonus and the Clean-sweep bonus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enemies/EarlyBossFixture.h"
#include "enemies/UfoYolkFixture.h"
#include "game/players/CollectiblePowerUp.h"
#include "game/players/PlayerObject.h"
#include "game/players/Weapon.h"
#include "game/session/WaveTable.h"
#include "session/SessionTextFixture.h"
#include "session/WaveFixture.h"

namespace {

using test::SessionTextFixture;

class WaveTitlesTest : public SessionTextFixture {
protected:
    void SetUp() override {
        SessionTextFixture::SetUp();
        auto texture = [this](const char* name, int frames) { addTexture(name, 16, 16, frames); };
        auto sound = [this](const std::string& name) { addSound(name); };
        test::addWaveResources(qel, texture, sound);
        test::addEarlyBossResources(qel, texture, sound);
        test::addUfoYolkResources(qel, texture, sound);
        startAndJoin();
        holdPlaying();
    }

    // One draw of the shared generator as a body every host runs would make it.
    float drawF(NetRandom& random, float max) {
        NetRole* role = harness->client;
        const auto server = role->bExecutesOnServer;
        const auto client = role->bExecutesOnClient;
        NetRole* previous = THEROLE;
        THEROLE = role;
        role->bExecutesOnServer = role->bExecutesOnClient = 1;
        const float value = random.getF(max);
        role->bExecutesOnServer = server;
        role->bExecutesOnClient = client;
        THEROLE = previous;
        return value;
    }
    // Both hosts' generators move on until the next draw of getI(n) gives `value`.
    void steerNextDraw(uint32_t n, uint32_t value) {
        for (;;) {
            NetRandom probe = harness->client->netRandom;
            if (probe.next() % n == value)
                return;
            harness->server->netRandom.next();
            harness->client->netRandom.next();
        }
    }
    // Every host's ship gets the weapon at that power level.
    void setPowerLevel(int32_t level) {
        harness->onServer([&] { serverPlayer()->getShip()->setWeapon(Weapon::TYPE_DEFAULT, level); });
        syncClient();
        ASSERT_EQ(clientPlayer()->getShip()->weapon->powerLevel, level);
    }
    template <class T> static std::vector<T*> childrenOf(QelBase* node) {
        std::vector<T*> out;
        for (BasicLink* l = node->firstChild; l; l = l->next)
            if (auto* t = dynamic_cast<T*>(static_cast<QelBase*>(l)))
                out.push_back(t);
        return out;
    }
};

// The lines a wave's start leaves on messengers 1, 2, 3 and 9 (8 stays empty).
struct TitleCase {
    int32_t planet;
    int32_t waveInPlanet;
    std::string line1, line2, line3, line9;
};

std::string K(int32_t key) {
    return test::asLetters(languageText(key));
}
std::string W(int32_t wave) {
    return test::asLetters(formatLanguageNumber(TEXT_WAVEX, wave));
}

std::vector<TitleCase> titleCases() {
    return {
        // The standard formations.
        {1, 0, "", K(TEXT_WAVESOBEGINS), "", ""},
        {2, 0, W(11), K(TEXT_WAVECLASSICINVASION), "", ""},
        {1, 3, "", K(TEXT_WAVEDOUBLE1), K(TEXT_WAVEDOUBLEB), ""},
        {3, 3, W(24), K(TEXT_WAVEDOUBLE3), "", ""},
        {1, 6, "", K(TEXT_WAVETREBLE1), K(TEXT_WAVETREBLEB), ""},
        {6, 6, W(57), K(TEXT_WAVETREBLE0), "", ""},
        // Asteroids, and the wave that is closed.
        {1, 5, "", K(TEXT_WAVEASTEROIDS), K(TEXT_WAVEASTEROIDSB), ""},
        {2, 5, K(TEXT_WAVECLOSEDA), K(TEXT_WAVECLOSED), K(TEXT_WAVECLOSEDB), ""},
        {3, 5, W(26), K(TEXT_WAVEASTEROIDS), "", ""},
        // The table's builders.
        {1, 1, W(2), K(TEXT_WAVEACROBATICS), "", ""},
        {1, 2, W(3), K(TEXT_WAVEBALLOON), "", ""},
        {1, 4, "", K(TEXT_WAVEMISSILESTRIKE), K(TEXT_WAVEMISSILESTRIKEB), ""},
        {1, 7, W(8), K(TEXT_WAVECAROUSEL), "", ""},
        {2, 1, W(12), K(TEXT_WAVEHARMONICS), "", ""},
        {2, 2, W(13), K(TEXT_WAVEGEOMETRY), "", ""},
        {2, 4, K(TEXT_WAVEEGGDRONEA), K(TEXT_WAVEEGGDRONE), "", ""},
        {2, 7, W(18), K(TEXT_WAVESURROUNDED), "", ""},
        {3, 1, W(22), K(TEXT_WAVEHUDDLE), "", ""},
        {3, 2, W(23), K(TEXT_WAVESAUCERS), "", ""},
        {3, 4, W(25), K(TEXT_WAVEEGGSHIPFLYBY), "", ""},
        {3, 7, W(28), K(TEXT_WAVESQUAREDANCING), "", ""},
        {4, 1, "", K(TEXT_WAVETERMINATORS), K(TEXT_WAVETERMINATORSB), ""},
        {4, 2, W(33), K(TEXT_WAVEREINFORCEMENTS), "", ""},
        {6, 2, W(53), K(TEXT_WAVEEGGSHIPSIN), "", ""},
        {7, 1, W(62), K(TEXT_WAVECHICKENWAVE), "", ""},
        // The waves the wave start chooses itself.
        {1, 8, W(9), K(TEXT_WAVEBONUS), "", ""},
        {12, 8, K(TEXT_WAVEPASSINGTHROUGH), K(TEXT_WAVEPLANETMERCURY), "", ""},
        {12, 1, K(TEXT_WAVEPASSINGTHROUGH), K(TEXT_WAVEPLANET1), "", ""},
        {12, 6, K(TEXT_WAVEPASSINGTHROUGH), K(TEXT_WAVEPLANET6), K(TEXT_WAVEWOOHOO), ""},
        {5, 0, "", "Warp 9.1", "", ""},
        {5, 8, "", "Warp 9.9", K(TEXT_WAVEWARPB), ""},
        {10, 0, W(91), K(TEXT_WAVEINCOMING), "", ""},
        {10, 4, W(95), K(TEXT_WAVEINCOMING), K(TEXT_WAVEINCOMING2A), ""},
        {10, 8, W(99), K(TEXT_WAVEINCOMING), K(TEXT_WAVEINCOMING2B), ""},
        // Bosses.
        {0, 0, "", K(TEXT_BOSSCHICKENA), "", ""},
        {1, 9, "", K(TEXT_BOSSUCOA), "", languageText(TEXT_BOSSUCOA2)},
        {2, 9, "", K(TEXT_BOSSHEN), K(TEXT_BOSSHEN2), ""},
        {5, 9, "", K(TEXT_BOSSMYSTERY1), K(TEXT_BOSSMYSTERY), ""},
        {9, 9, "", K(TEXT_BOSSCHICKENC), "", ""},
        {12, 9, "", K(TEXT_BOSSYOLK), K(TEXT_BOSSYOLK2), ""},
    };
}

TEST_F(WaveTitlesTest, EachKindOfWaveShowsItsOwnTitleLines) {
    GameController::waveBuilder = buildWave;
    for (const TitleCase& c : titleCases()) {
        SCOPED_TRACE(testing::Message() << "star system " << c.planet << " wave " << c.waveInPlanet);
        clearClientLines();
        enterAt(GameController::STATE_WAVE_START, c.planet, c.waveInPlanet);
        EXPECT_EQ(clientLines(), (std::vector<std::string>{c.line1, c.line2, c.line3, "", c.line9}));
        // What the wave brought goes again, so that the next builds on a quiet field.
        harness->onServer([&] { gcServer()->enemyLayer->rpc_destroyChildren(); });
        gcServer()->enemyLayer->append(new QelBase);
    }
}

// The zones a wave marks, as the client shows them: centre, radius, safe or danger.
struct Zone {
    D3DXVECTOR3 centre;
    float radius;
    bool bSafe;
};
struct ZoneCase {
    int32_t planet;
    int32_t waveInPlanet;
    std::vector<Zone> zones;
};

TEST_F(WaveTitlesTest, TheWavesMarkTheirSafeAndDangerZonesOnTheClient) {
    GameController::waveBuilder = buildWave;
    const ZoneCase cases[] = {
        {2, 1, {{{0, -150, 0}, 100, true}}},                                   // harmonics
        {2, 7, {{{0, 0, 0}, 100, true}}},                                      // surrounded
        {4, 1, {{{-200, -240, 0}, 180, false}, {{200, -240, 0}, 180, false}}}, // terminators
        {2, 4, {{{0, -270, 0}, 320, false}}},                                  // egg drones
        {8, 1, {{{0, -270, 0}, 320, false}}},                                  // egg-drone pairs
        {6, 2, {{{0, -270, 0}, 320, false}}},                                  // egg ships in
        {3, 4, {{{0, 0, 0}, 100, true}}},                                      // fly-by around the centre
        {9, 4, {}},                                                            // fly-by without
        {5, 9, {{{0, -240, 0}, 100, false}}},                                  // the sphere ship
        {1, 1, {}},                                                            // acrobatics
    };
    for (const ZoneCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "star system " << c.planet << " wave " << c.waveInPlanet);
        gcClient()->underEffectLayer->destroyChildren();
        enterAt(GameController::STATE_WAVE_START, c.planet, c.waveInPlanet);
        const std::vector<ZoneMarker*> markers = test::markersOf(gcClient());
        ASSERT_EQ(markers.size(), c.zones.size());
        for (size_t i = 0; i < markers.size(); ++i) {
            EXPECT_EQ(markers[i]->position, c.zones[i].centre) << i;
            EXPECT_FLOAT_EQ(test::radiusOf(*markers[i]), c.zones[i].radius) << i;
            EXPECT_EQ(uint32_t(markers[i]->color) & 0xFFFFFF, c.zones[i].bSafe ? 0x00FF00u : 0xFFAD00u) << i;
        }
        harness->onServer([&] { gcServer()->enemyLayer->rpc_destroyChildren(); });
        gcServer()->enemyLayer->append(new QelBase);
    }
}

// The tip pair of the game-over state by the wave that was lost; a draw picks among
// the comet tips and the yolk tips.
struct GameOverCase {
    int32_t planet;
    int32_t waveInPlanet;
    uint32_t draws; // getI(draws) gives `drawn` (0: no draw)
    uint32_t drawn;
    int32_t tip1;
    int32_t tip2;
};

TEST_F(WaveTitlesTest, TheGameOverTipDependsOnTheWaveThatWasLost) {
    const GameOverCase cases[] = {
        {1, 9, 0, 0, TEXT_TIPUCO1, TEXT_TIPUCO2},
        {2, 9, 0, 0, TEXT_TIPHEN1, TEXT_TIPHEN2},
        {5, 9, 0, 0, TEXT_TIPMYSTERY1, TEXT_TIPMYSTERY2},
        {5, 3, 3, 0, TEXT_TIPCOMETSA1, TEXT_TIPCOMETSA2},
        {5, 3, 3, 1, TEXT_TIPCOMETSB, 0},
        {5, 0, 3, 2, TEXT_TIPCOMETSC1, TEXT_TIPCOMETSC2},
        {12, 9, 2, 0, TEXT_TIPYOLKA1, TEXT_TIPYOLKA2},
        {12, 9, 2, 1, TEXT_TIPYOLKB1, TEXT_TIPYOLKB2},
        {4, 4, 0, 0, 0, 0},
        {12, 8, 0, 0, 0, 0},
    };
    for (const GameOverCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "star system " << c.planet << " wave " << c.waveInPlanet << " drawn " << c.drawn);
        clearClientLines();
        if (c.draws)
            steerNextDraw(c.draws, c.drawn);
        enterAt(GameController::STATE_GAME_OVER, c.planet, c.waveInPlanet);
        const std::vector<std::string> lines = clientLines();
        EXPECT_EQ(lines[1], K(TEXT_GAMEOVER));
        EXPECT_EQ(lines[3], c.tip1 ? languageText(c.tip1) : "");
        EXPECT_EQ(lines[4], c.tip2 ? languageText(c.tip2) : "");
    }
    // Without the tutorial the Game Over line comes alone.
    global->settings->bTutorial = false;
    clearClientLines();
    enterAt(GameController::STATE_GAME_OVER, 1, 9);
    EXPECT_EQ(clientLines(), (std::vector<std::string>{"", K(TEXT_GAMEOVER), "", "", ""}));
}

// Catch-up power-ups: a target level of half the star system less one, three more on
// its boss wave; a ship below it gets the difference above the top edge and Charity.
struct CatchUpCase {
    int32_t planet;
    int32_t waveInPlanet;
    int32_t level;
    size_t powerUps;
};

TEST_F(WaveTitlesTest, AShipBelowTheTargetGetsItsMissingPowerUpsAndCharity) {
    for (const CatchUpCase& c : {CatchUpCase{6, 1, 0, 2}, CatchUpCase{6, 1, 2, 0}, CatchUpCase{2, 9, 1, 2},
                                 CatchUpCase{4, 9, 0, 4}, CatchUpCase{1, 3, 0, 0}, CatchUpCase{3, 2, 0, 0}}) {
        SCOPED_TRACE(testing::Message()
                     << "star system " << c.planet << " wave " << c.waveInPlanet << " level " << c.level);
        setPowerLevel(c.level);
        const size_t serverBefore = childrenOf<CollectiblePowerUp>(gcServer()->collectibleLayer).size();
        const size_t clientBefore = childrenOf<CollectiblePowerUp>(gcClient()->collectibleLayer).size();
        const size_t bonusesBefore = clientBonuses().size();
        NetRandom expected = harness->client->netRandom;

        for (GameController* gc : {gcServer(), gcClient()}) {
            gc->planet = c.planet;
            gc->waveInPlanet = c.waveInPlanet;
            gc->wave = GameController::globalWave(c.planet, c.waveInPlanet);
        }
        harness->onServer([&] { gcServer()->rpc_gotoState(GameController::STATE_WAVE_START, 0.0); });
        // Read on the server before anything falls.
        std::vector<CollectiblePowerUp*> made = childrenOf<CollectiblePowerUp>(gcServer()->collectibleLayer);
        made.erase(made.begin(), made.begin() + std::ptrdiff_t(serverBefore));
        ASSERT_EQ(made.size(), c.powerUps);
        for (CollectiblePowerUp* p : made) {
            const float r2 = drawF(expected, 0.25f);
            const float r1 = drawF(expected, 1.8f);
            drawF(expected, 50.0f); // its own fall speed
            EXPECT_FLOAT_EQ(p->position.x, 400.0f * (r1 - 0.9f));
            EXPECT_FLOAT_EQ(p->position.y, 300.0f * (r2 + 1.05f));
            EXPECT_EQ(p->_meantFor.target, serverPlayer());
        }
        syncClient();
        std::vector<CollectiblePowerUp*> onClient =
            childrenOf<CollectiblePowerUp>(gcClient()->collectibleLayer);
        ASSERT_EQ(onClient.size(), clientBefore + c.powerUps);
        for (size_t i = clientBefore; i < onClient.size(); ++i) {
            EXPECT_EQ(onClient[i]->position.x, made[i - clientBefore]->position.x);
            EXPECT_EQ(onClient[i]->_meantFor.target, clientPlayer());
        }
        const std::vector<BonusMessage*> bonuses = clientBonuses();
        ASSERT_EQ(bonuses.size(), bonusesBefore + (c.powerUps ? 1 : 0));
        if (c.powerUps) {
            EXPECT_EQ(bonuses.back()->line1, languageText(TEXT_BONUSNAME7));
        }
        harness->onServer([&] { gcServer()->collectibleLayer->rpc_destroyChildren(); });
    }
}

// Clean sweep: at least ten enemies in the wave and every one killed, 50 points each.
struct SweepCase {
    int32_t spawned;
    int32_t killed;
    bool bBonus;
};

TEST_F(WaveTitlesTest, KillingEveryEnemyOfAWaveOfTenOrMoreIsACleanSweep) {
    for (const SweepCase& c : {SweepCase{10, 10, true}, SweepCase{9, 9, false}, SweepCase{12, 11, false},
                               SweepCase{25, 25, true}, SweepCase{0, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.killed << " of " << c.spawned);
        for (GameController* gc : {gcServer(), gcClient()}) {
            gc->waveStats.reset();
            gc->waveStats.enemiesSpawned = c.spawned;
            gc->waveStats.enemiesKilled = c.killed;
        }
        const int32_t score = serverPlayer()->_score;
        const size_t bonusesBefore = clientBonuses().size();
        enterAt(GameController::STATE_WAVE_CLEARED, 1, 1);
        const int32_t points = c.bBonus ? 50 * c.killed : 0;
        EXPECT_EQ(serverPlayer()->_score - score, points);
        const std::vector<BonusMessage*> bonuses = clientBonuses();
        ASSERT_EQ(bonuses.size(), bonusesBefore + (c.bBonus ? 1 : 0));
        if (!c.bBonus)
            continue;
        EXPECT_EQ(bonuses.back()->line1, languageText(TEXT_BONUSNAME9));
        EXPECT_EQ(bonuses.back()->line2, Global::formatNumber(points));
    }
}

} // namespace
