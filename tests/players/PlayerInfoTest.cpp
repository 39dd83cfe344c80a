// The player record: bonuses and their panels, extra lives by difficulty, food and
// super weapons, a player out of lives, and the player's part of a saved game, each
// agreeing between the server and the client.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

#include "engine/core/Packet.h"
#include "game/app/Global.h"
#include "game/objects/BonusMessage.h"
#include "game/session/ContextHUD.h"
#include "language/Language.h"
#include "players/PlayersFixture.h"

namespace {

// These tests act on the server's record inside onServer, let settle() carry the outcome across,
// and then compare the server's record with the client's copy. A game must have been started and
// joined before either record is used, and anything the record reads when it is made, such as the
// profile's difficulty, has to be set before that. The client owns the player, so panels are
// looked for in its HUD, while score, lives, food and weapon must agree on both hosts. The colour
// test alone uses a record without a game.
class PlayerInfoTest : public test::PlayersFixture {
protected:
    // The newest panel is the last in the list. An empty list gives null, which the caller has to
    // check before it reads the panel. The cast relies on the list holding nothing but
    // BonusMessage objects.
    BonusMessage* lastPanel(MyRootObject* root) const {
        return static_cast<BonusMessage*>(root->gameController->hud->bonusList.lastChild);
    }
    std::string text(int32_t key) const { return qel->language->text(key); }
};

TEST_F(PlayerInfoTest, EachBonusScoresItsPointsAndShowsItsPanelOnlyOnTheControllingClient) {
    struct Case {
        int32_t kind;
        // What this means depends on the kind: for kind 4 it is the weapon type, so 2 gives the
        // title TEXT_WEAPONNAME2, and for kind 11 it is the number shown in the brackets.
        int32_t parameter;
        int32_t points;
        uint32_t color;
        int32_t titleKey;
        // The points with thousands separators, or empty where the bonus is worth nothing. Kind 11
        // has text of its own, and its literal is split in two because a hex escape takes every
        // hex digit that follows: unsplit, the 3 would become part of the character code.
        const char* line2;
        const char* sound;
    };
    const Case cases[] = {
        {0, 4, 2000, 0x800080FF, TEXT_BONUSNAME0, "2,000", "bonusBeep"},
        {1, 0, 50000, 0x80FF0000, TEXT_BONUSNAME1, "50,000", "extraLife"},
        {2, 0, 0, 0x80FF0000, TEXT_BONUSNAME2, "", "extraMissile"},
        {3, 0, 100000, 0x80FFFFFF, TEXT_BONUSNAME3, "100,000", "bonusBeep"},
        {4, 2, 3000, 0x80FF8000, TEXT_WEAPONNAME2, "3,000", "bonusBeep"},
        {5, 20, 3000, 0x80FF8000, TEXT_BONUSNAME5, "3,000", "bonusBeep"},
        {6, 4, 400, 0x80FF00FF, TEXT_BONUSNAME6, "400", "bonusBeep"},
        {7, 0, 0, 0x80808080, TEXT_BONUSNAME7, "", "bonusBeep"},
        {8, 0, 0, 0x80FFFF00, TEXT_BONUSNAME8, "", "bonusBeep"},
        {9, 12, 600, 0x8000FF00, TEXT_BONUSNAME9, "600", "bonusBeep"},
        {10, 0, 3000, 0x8000FFFF, TEXT_BONUSNAME10, "3,000", "bonusBeep"}, // star system 3
        {11, 3, 0, 0xC00000FF, TEXT_BONUSNAME11, "(\x0c" "3)", "bonusBeep"},
    };
    startAndJoin();
    // Set on both hosts, so that the score added and the text shown for kind 10 rest on the same
    // number.
    serverRoot()->gameController->planet = clientRoot()->gameController->planet = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Points are measured as a difference because the score runs on through the cases.
        // Together they add up to 162,000, below the smallest extra-life step of 1,000,000, so no
        // extra life slips its 50,000 into a case.
        const int32_t before = serverPlayer()->_score;
        // Several cases share a sound. Without this reset, a beep left over from an earlier case
        // would satisfy the check below.
        sound(c.sound)->lastPlayTime = -1;
        onServer([&] { serverPlayer()->giveBonus(c.kind, c.parameter); });
        settle();
        EXPECT_EQ(serverPlayer()->_score - before, c.points);
        EXPECT_EQ(clientPlayer()->_score, serverPlayer()->_score);
        BonusMessage* panel = lastPanel(clientRoot());
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->line1, text(c.titleKey));
        EXPECT_EQ(panel->line2, c.line2);
        EXPECT_EQ(uint32_t(panel->color), c.color);
        EXPECT_GE(sound(c.sound)->lastPlayTime, 0);
        // The server does not control this player, so its own list stays empty although it gave
        // the bonus.
        EXPECT_EQ(serverRoot()->gameController->hud->bonusList.count(), 0u);
    }
    EXPECT_EQ(clientRoot()->gameController->hud->bonusList.count(), std::size(cases));
}

TEST_F(PlayerInfoTest, AnotherPlayersBonusScoresOnTheClientWithoutAPanel) {
    startAndJoin();
    // The client's copy now names another host as its owner.
    clientPlayer()->_ownerHostUID ^= 1;
    // Only the client's copy was altered, so the server gives the bonus as usual. The score must
    // still arrive, as ownership decides about the panel alone.
    onServer([&] { serverPlayer()->giveBonus(BONUS_MAXPOWER, 0); });
    settle();
    EXPECT_EQ(clientPlayer()->_score, 100000);
    EXPECT_EQ(clientRoot()->gameController->hud->bonusList.count(), 0u);
}

// Difficulty, and the step between two extra lives.
class ExtraLifeTest : public PlayerInfoTest, public ::testing::WithParamInterface<std::pair<int32_t, int32_t>> {};

// With a step of 1,000,000: a score of 999,999 gives nothing, and exactly 1,000,000 gives a life
// and makes 1,050,000. Adding 2,000,000 makes 3,050,000, which passes the thresholds at 2,000,000
// and 3,000,000, so two lives bring it to 3,150,000 and the next threshold is 4,000,000.
TEST_P(ExtraLifeTest, ExtraLivesComeAtTheDifficultysStepsAndOneLargeScoreCanGiveTwo) {
    const int32_t difficulty = GetParam().first;
    const int32_t step = GetParam().second;
    // Must come before the join, because the new record already has its step and first threshold
    // when they are checked below.
    profile().difficulty = difficulty;
    startAndJoin();
    PlayerInfo* p = serverPlayer();
    EXPECT_EQ(p->_nextExtraLife, step);
    EXPECT_EQ(p->_extraLifeStep, step);
    onServer([&] { p->addScore(step - 1); });
    EXPECT_EQ(p->_lives, 5);
    // One point over: one life and the bonus's 50,000 on top.
    onServer([&] { p->addScore(1); });
    EXPECT_EQ(p->_lives, 6);
    EXPECT_EQ(p->_score, step + 50000);
    EXPECT_EQ(p->_nextExtraLife, 2 * step);
    // Past two more thresholds at once: two lives and 100,000 more.
    onServer([&] { p->addScore(2 * step); });
    EXPECT_EQ(p->_lives, 8);
    EXPECT_EQ(p->_score, 3 * step + 150000);
    EXPECT_EQ(p->_nextExtraLife, 4 * step);
    // The wave's tally has to include the points of the extra-life bonuses, not just those passed
    // to addScore.
    EXPECT_EQ(serverRoot()->gameController->waveStats.score, p->_score);
    expectLockstep();
}

INSTANTIATE_TEST_SUITE_P(Difficulties, ExtraLifeTest,
                         ::testing::Values(std::pair{0, 1000000}, std::pair{1, 3000000}, std::pair{2, 10000000}));

TEST_F(PlayerInfoTest, FiftyFoodMakeASuperWeaponAndTheStockStaysWithin0To99) {
    startAndJoin();
    PlayerInfo* p = serverPlayer();
    // The steps build on each other, so their order matters: "food at 99" needs the full stock
    // left by the step before it, and shows that the 50 food are used up even when the stock
    // cannot grow.
    const struct {
        const char* what;
        std::function<void()> act;
        int32_t food;
        int32_t super;
    } steps[] = {
        {"49 food", [&] { p->setFood(49); }, 49, 0},
        {"50 food", [&] { p->setFood(50); }, 0, 1},
        {"stock 99", [&] { p->setSuperWeaponCount(99); }, 0, 99},
        {"food at 99", [&] { p->setFood(50); }, 0, 99},
        {"below 0", [&] { p->setSuperWeaponCount(-5); }, 0, 0},
        {"above 99", [&] { p->setSuperWeaponCount(150); }, 0, 99},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        onServer(s.act);
        settle();
        EXPECT_EQ(p->_food, s.food);
        EXPECT_EQ(p->_superWeaponCount, s.super);
        EXPECT_EQ(clientPlayer()->_superWeaponCount, s.super);
    }
    // The extra-missile bonus is worth nothing.
    EXPECT_EQ(p->_score, 0);
}

TEST_F(PlayerInfoTest, APlayerOutOfLivesScoresNothingAndKeepsItsLives) {
    startAndJoin();
    PlayerInfo* p = serverPlayer();
    onServer([&] { p->setLives(1); });
    EXPECT_EQ(profile().savedLives, 1);
    EXPECT_FALSE(p->bOutOfLives);
    onServer([&] { p->setLives(0); });
    EXPECT_TRUE(p->bOutOfLives);
    // Being out of lives is final for these calls: points, a bonus otherwise worth 100,000 and
    // even a new count of lives are all ignored.
    onServer([&] {
        p->addScore(5000);
        p->giveBonus(BONUS_MAXPOWER, 0);
        p->setLives(3);
    });
    settle();
    for (PlayerInfo* record : {p, clientPlayer()}) {
        EXPECT_TRUE(record->bOutOfLives);
        EXPECT_EQ(record->_score, 0);
        EXPECT_EQ(record->_lives, 0);
    }
}

TEST_F(PlayerInfoTest, TheSavedProgressReadsBackCappedByTheProfile) {
    startAndJoin();
    PlayerInfo* p = serverPlayer();
    onServer([&] {
        p->addScore(123456);
        p->setFood(17);
        p->setSuperWeaponCount(4);
        p->setLives(4);
        serverShip()->setWeapon(Weapon::TYPE_LASER, 12);
    });
    // Type 0 brings back the whole progress, type 1 only the weapon and its power level.
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        Packet packet;
        onServer([&] { p->serializeSavegame(type, packet); });
        EXPECT_EQ(profile().savedPowerLevel, 12);
        if (type == 0) {
            EXPECT_EQ(profile().savedLives, 4);
        }
        // Lives lost and power lost since the save are not given back.
        profile().savedLives = 2;
        // Lowered after the write, which has just stored 12 here. Reading takes the smaller value:
        // power 12 against 8 gives 8, and lives 4 against 2 give 2.
        profile().savedPowerLevel = 8;
        onServer([&] {
            // Assigned directly, since addScore could only add. Lives are left alone here, because
            // setLives would also overwrite the profile's saved lives and with them the cap of 2.
            p->_score = 0;
            p->setFood(0);
            p->setSuperWeaponCount(0);
            serverShip()->setWeapon(Weapon::TYPE_DEFAULT, 0);
        });
        packet.rewindToRead();
        onServer([&] { p->serializeSavegame(type, packet); });
        EXPECT_FALSE(packet.isFailed());
        // The reader must consume exactly what the writer wrote for this type, or whatever follows
        // in a saved game would be read from the wrong place.
        EXPECT_TRUE(packet.isExhausted());
        settle();
        for (PlayerInfo* record : {p, clientPlayer()}) {
            EXPECT_EQ(record->_score, type == 0 ? 123456 : 0);
            EXPECT_EQ(record->_food, type == 0 ? 17 : 0);
            EXPECT_EQ(record->_superWeaponCount, type == 0 ? 4 : 0);
            EXPECT_EQ(record->getShip()->weapon->type, Weapon::TYPE_LASER);
            EXPECT_EQ(record->getShip()->weapon->powerLevel, 8);
        }
        if (type == 0) {
            EXPECT_EQ(clientPlayer()->_lives, 2);
        }
        // Back to the state written.
        onServer([&] {
            p->_score = 123456;
            p->setFood(17);
            p->setSuperWeaponCount(4);
            p->setLives(4);
            serverShip()->setWeapon(Weapon::TYPE_LASER, 12);
        });
    }
}

TEST_F(PlayerInfoTest, ADamagedSavedProgressChangesNothing) {
    startAndJoin();
    PlayerInfo* p = serverPlayer();
    // Each row breaks one rule and is otherwise valid. The next threshold must be strictly above
    // the score, so 100 against 100 fails, and food ends at 49 because 50 turns into a super
    // weapon.
    const struct {
        const char* what;
        int32_t values[8]; // score, lives, food, super, next, step, weapon type, level
    } cases[] = {
        {"no step", {100, 3, 0, 0, 1000000, 0, 0, 0}},
        {"next not above the score", {100, 3, 0, 0, 100, 1000000, 0, 0}},
        {"food 50", {100, 3, 50, 0, 1000000, 1000000, 0, 0}},
        {"unknown weapon", {100, 3, 0, 0, 1000000, 1000000, 9, 0}},
        {"negative level", {100, 3, 0, 0, 1000000, 1000000, 0, -1}},
        {"negative lives", {100, -1, 0, 0, 1000000, 1000000, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Packet packet;
        for (int32_t v : c.values) {
            int32_t value = v;
            packet.doInt(value);
        }
        packet.rewindToRead();
        onServer([&] { p->serializeSavegame(0, packet); });
        EXPECT_TRUE(packet.isFailed());
        // The packet's 100 points and its lives must not show up even in part: values are applied
        // only once all have passed. The cases rely on this too, as nothing resets the record
        // between them.
        EXPECT_EQ(p->_score, 0);
        EXPECT_EQ(p->_lives, 5);
        EXPECT_EQ(serverShip()->weapon->type, Weapon::TYPE_DEFAULT);
    }
    // A cut-off part as well.
    Packet shortPacket;
    int32_t score = 5;
    // Only the first of the eight values is there. The score itself is readable, yet it must not
    // be taken over.
    shortPacket.doInt(score);
    shortPacket.rewindToRead();
    onServer([&] { p->serializeSavegame(0, shortPacket); });
    EXPECT_TRUE(shortPacket.isFailed());
    EXPECT_EQ(p->_score, 0);
}

TEST_F(PlayerInfoTest, AJoiningPlayerTakesOverTheSavedGameOfTheRoot) {
    startGame();
    MyRootObject* root = serverRoot();
    auto* packet = new Packet;
    // The game's progress comes first in the packet and the player's eight values follow, in the
    // order the reader expects.
    onServer([&] { root->gameController->serializeProgress(false, *packet); });
    for (int32_t v : {777000, 3, 12, 5, 1000000, 1000000, int32_t(Weapon::TYPE_FORK), 6}) packet->doInt(v);
    // Equal to the lives and power level in the packet, so that the profile's cap takes nothing
    // away.
    profile().savedLives = 3;
    profile().savedPowerLevel = 6;
    // Handed over before anyone connects, because the player takes the saved values on joining.
    root->setSavedGame(0, packet);
    ASSERT_TRUE(harness->connect());
    ASSERT_TRUE(harness->stepUntil([&] { return clientRoot() && clientRoot()->countPlayers() == 1; }, 400));
    settle();
    for (PlayerInfo* record : {serverPlayer(), clientPlayer()}) {
        EXPECT_EQ(record->_score, 777000);
        EXPECT_EQ(record->_lives, 3);
        EXPECT_EQ(record->_food, 12);
        EXPECT_EQ(record->_superWeaponCount, 5);
        EXPECT_EQ(record->getShip()->weapon->type, Weapon::TYPE_FORK);
        EXPECT_EQ(record->getShip()->weapon->powerLevel, 6);
    }
    expectLockstep();
}

TEST_F(PlayerInfoTest, PlayerColoursRepeatAfterTheFourth) {
    PlayerInfo p;
    const uint32_t colors[] = {0xFF0080FF, 0xFFFF8000, 0xFF40FF80, 0xFFFF0080};
    // Sixteen ids go round the four colours four times, so id 4 has the colour of id 0 again.
    for (int32_t id = 0; id < 16; ++id) {
        p._playerID = id;
        EXPECT_EQ(p.playerID2color(), colors[id % 4]) << id;
    }
}

TEST_F(PlayerInfoTest, AnUnknownBonusIsFatal) {
    startAndJoin();
    // Kinds 0 to 11 exist, so 12 is the first unknown one. The call runs in a child process, which
    // leaves this one running after the fatal exit.
    EXPECT_EXIT(onServer([&] { serverPlayer()->giveBonus(12, 0); }), ::testing::ExitedWithCode(255), "Unknown bonus");
}

} // namespace
