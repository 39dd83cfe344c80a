// Career rewards: which medals the statistics of a wave, a star system and a game
// earn, and the order in which won games unlock the features.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/app/ProfileManager.h"
#include "game/session/ContextHUD.h"
#include "session/SessionStatesFixture.h"

namespace {

using test::SessionStatesFixture;

// The rule function fills the array from the front and returns how many medals it wrote. Only that
// many are copied, since the rest of the array is uninitialised.
std::vector<int32_t> wave(const Statistics& s) {
    int32_t out[4];
    return std::vector<int32_t>(out, out + GameController::waveMedals(s, out));
}
std::vector<int32_t> planet(const Statistics& s) {
    int32_t out[4];
    return std::vector<int32_t>(out, out + GameController::planetMedals(s, out));
}
// Game medals take the difficulty as well, and three slots suffice: no missiles, no deaths, and
// one for the difficulty won at.
std::vector<int32_t> game(const Statistics& s, int32_t difficulty) {
    int32_t out[3];
    return std::vector<int32_t>(out, out + GameController::gameMedals(s, difficulty, out));
}

// Builds statistics from pairs of a member pointer and a value, so a case names only the fields it
// is about. The others keep what a new Statistics starts with.
Statistics stats(std::initializer_list<std::pair<int32_t Statistics::*, int32_t>> values) {
    Statistics s;
    for (const auto& [field, v] : values)
        s.*field = v;
    return s;
}

// The expected medals are compared as a vector, so their order counts as well as their presence.
struct MedalCase {
    const char* name;
    Statistics stats;
    std::vector<int32_t> waveMedals;
};

TEST(MedalRulesTest, WaveMedalsNeedTenItemsAndNinetyPercent) {
    using S = Statistics;
    // The cases sit on both sides of each limit. 9 of 9 coins is a full score but fewer than ten;
    // 9 of 10 and 18 of 20 are exactly 90 percent and count; 26 of 30 is under 87 and does not.
    // The multikill medal comes before the one for accuracy.
    const MedalCase cases[] = {
        {"nothing happened", stats({}), {}},
        {"9 coins all taken", stats({{&S::coinsSpawned, 9}, {&S::coinsCollected, 9}}), {}},
        {"10 coins, 9 taken",
         stats({{&S::coinsSpawned, 10}, {&S::coinsCollected, 9}}),
         {ProfileData::MEDAL_WAVE90COINS}},
        {"10 coins, 8 taken", stats({{&S::coinsSpawned, 10}, {&S::coinsCollected, 8}}), {}},
        {"20 shots, 18 hit",
         stats({{&S::shotsFired, 20}, {&S::shotsImpacted, 18}}),
         {ProfileData::MEDAL_WAVE90ACCURACY}},
        {"30 shots, 26 hit", stats({{&S::shotsFired, 30}, {&S::shotsImpacted, 26}}), {}},
        {"10 food, 10 eaten",
         stats({{&S::foodSpawned, 10}, {&S::foodCollected, 10}}),
         {ProfileData::MEDAL_WAVE90FOOD}},
        {"multikill 29", stats({{&S::largestMultikill, 29}}), {}},
        {"multikill 30 and accuracy",
         stats({{&S::largestMultikill, 30}, {&S::shotsFired, 10}, {&S::shotsImpacted, 10}}),
         {ProfileData::MEDAL_WAVE30MULTIKILL, ProfileData::MEDAL_WAVE90ACCURACY}},
    };
    for (const MedalCase& c : cases)
        EXPECT_EQ(wave(c.stats), c.waveMedals) << c.name;
}

TEST(MedalRulesTest, StarSystemMedalsLookAtTheSystemsStatistics) {
    using S = Statistics;
    // A clean system without power-ups: no deaths and no missiles, but no power-up medal.
    EXPECT_EQ(planet(stats({})),
              (std::vector<int32_t>{ProfileData::MEDAL_PLANETNODEATHS, ProfileData::MEDAL_PLANETNOMISSILES}));
    // 90 of 100 kills is just enough. The lost life and the two missiles cost their medals, while
    // three power-ups offered and none taken earn the one that an empty system could not.
    EXPECT_EQ(
        planet(stats({{&S::enemiesSpawned, 100},
                      {&S::enemiesKilled, 90},
                      {&S::livesLost, 1},
                      {&S::missilesUsed, 2},
                      {&S::powerupsSpawned, 3}})),
        (std::vector<int32_t>{ProfileData::MEDAL_PLANET90KILLRATIO, ProfileData::MEDAL_PLANETNOPOWERUPS}));
    // Every condition is missed by one here: 89 kills, one life, one missile and one power-up
    // taken, so the list is empty.
    EXPECT_EQ(planet(stats({{&S::enemiesSpawned, 100},
                            {&S::enemiesKilled, 89},
                            {&S::livesLost, 1},
                            {&S::missilesUsed, 1},
                            {&S::powerupsSpawned, 3},
                            {&S::powerupsCollected, 1}})),
              (std::vector<int32_t>{}));
}

TEST(MedalRulesTest, GameMedalsNeedAWholeCareerAndFollowTheDifficulty) {
    using S = Statistics;
    // At 119 waves the career is one short, so a game without deaths or missiles still gets only
    // the medal of its difficulty. 120 is enough.
    EXPECT_EQ(game(stats({{&S::wavesFlown, 119}}), 0),
              (std::vector<int32_t>{ProfileData::MEDAL_WINDIFFICULTY0}));
    EXPECT_EQ(game(stats({{&S::wavesFlown, 120}}), 2),
              (std::vector<int32_t>{ProfileData::MEDAL_GAMENOMISSILES, ProfileData::MEDAL_GAMENODEATHS,
                                    ProfileData::MEDAL_WINDIFFICULTY2}));
    // Lost lives take away the no-deaths medal alone; the other two stay.
    EXPECT_EQ(game(stats({{&S::wavesFlown, 121}, {&S::livesLost, 3}}), 1),
              (std::vector<int32_t>{ProfileData::MEDAL_GAMENOMISSILES, ProfileData::MEDAL_WINDIFFICULTY1}));
}

class MedalsTest : public SessionStatesFixture {
protected:
    // Awards what a won game at this difficulty unlocks, with the server as the role at work. What
    // it unlocks stays in the profile, so successive calls in a test add up.
    void award(int32_t difficulty) {
        gcServer()->difficulty = difficulty;
        harness->onServer([&] { gcServer()->awardUnlockables(); });
    }
    // The list is in the order of the indices, not in that of the wins, so a later unlock can
    // appear in front of an earlier one.
    std::vector<int> unlocked() const {
        std::vector<int> out;
        for (int i = 0; i < ProfileData::UNLOCKABLE_COUNT; ++i)
            if (profile().unlocked[i])
                out.push_back(i);
        return out;
    }
    // The new-unlockables line reached the client's HUD.
    bool toldTheClient() {
        // The line is sent by the server, so it needs a few steps to arrive before the messenger
        // is looked at.
        harness->steps(8);
        return gcClient()->hud->messenger9.firstChild != nullptr;
    }
};

TEST_F(MedalsTest, WinsUnlockOneFeatureEachInTheirOrderAndSayItOnlyWhenSomethingWasNew) {
    startAndJoin();
    using P = ProfileData;
    struct Win {
        int32_t difficulty;
        std::vector<int> after;
        bool bMessage;
    };
    // Each row starts from the profile the row before it left. Three wins at difficulty 0 use up
    // what that difficulty offers, so the fourth adds nothing and sends no line. Difficulty 1 then
    // adds one feature, and difficulty 2 adds two at once.
    const Win wins[] = {
        {0, {P::UNLOCKABLE_FORKWEAPON}, true},
        {0, {P::UNLOCKABLE_FORKWEAPON, P::UNLOCKABLE_ALTERNATIVESUPER}, true},
        {0, {P::UNLOCKABLE_DAMAGEINDICATOR, P::UNLOCKABLE_FORKWEAPON, P::UNLOCKABLE_ALTERNATIVESUPER}, true},
        {0, {P::UNLOCKABLE_DAMAGEINDICATOR, P::UNLOCKABLE_FORKWEAPON, P::UNLOCKABLE_ALTERNATIVESUPER}, false},
        {1,
         {P::UNLOCKABLE_DIFFICULTY2, P::UNLOCKABLE_DAMAGEINDICATOR, P::UNLOCKABLE_FORKWEAPON,
          P::UNLOCKABLE_ALTERNATIVESUPER},
         true},
        {2,
         {P::UNLOCKABLE_DIFFICULTY2, P::UNLOCKABLE_DAMAGEINDICATOR, P::UNLOCKABLE_PROGRESSINDICATOR,
          P::UNLOCKABLE_FORKWEAPON, P::UNLOCKABLE_ALTERNATIVESUPER, P::UNLOCKABLE_REDHERRING},
         true},
    };
    for (const Win& w : wins) {
        // Clears the messenger first, or the line of the win before could pass for a new one.
        gcClient()->hud->messenger9.show("", 0);
        award(w.difficulty);
        EXPECT_EQ(unlocked(), w.after) << "difficulty " << w.difficulty;
        EXPECT_EQ(toldTheClient(), w.bMessage) << "difficulty " << w.difficulty;
    }
}

TEST_F(MedalsTest, MedalsOfAStarSystemAreCheckedButNotAfterThePrologue) {
    startAndJoin();
    harness->onServer([&] {
        GameController& gc = *gcServer();
        gc.planet = 1; // the Prologue was just completed
        gc.checkMedals(true, false);
        EXPECT_EQ(profile().medals[ProfileData::MEDAL_PLANETNODEATHS], 0);
        // The same call now earns both medals, so the planet number alone held them back before.
        gc.planet = 4;
        gc.checkMedals(true, false);
        EXPECT_EQ(profile().medals[ProfileData::MEDAL_PLANETNODEATHS], 1);
        EXPECT_EQ(profile().medals[ProfileData::MEDAL_PLANETNOMISSILES], 1);
        // Without the star system flag these medals are not looked at, so the count stays at 1
        // instead of rising to 2.
        gc.checkMedals(false, false);
        EXPECT_EQ(profile().medals[ProfileData::MEDAL_PLANETNODEATHS], 1);
    });
    // The solo player is told how many were awarded.
    ASSERT_TRUE(harness->stepUntil([&] { return gcClient()->hud->bonusList.firstChild != nullptr; }, 100));
}

TEST_F(MedalsTest, TheClientsCopyAwardsNothing) {
    startAndJoin();
    // 40 is above the 30 that the multikill medal needs, so the client would have something to
    // award if it were allowed to.
    gcClient()->waveStats.largestMultikill = 40;
    NetRole* previous = THEROLE;
    THEROLE = harness->client;
    // Both calls run with the client as the role at work, and must then leave the profile and the
    // mission counts as they were.
    gcClient()->checkMedals(true, true);
    gcClient()->finishGame(true);
    THEROLE = previous;
    // The whole medal array is checked, so a medal of a wave, a system or a game would show here
    // alike.
    for (int32_t m : profile().medals)
        EXPECT_EQ(m, 0);
    EXPECT_EQ(profile().statistics.missionsFlown, 0);
    EXPECT_EQ(gcClient()->waveStats.missionsFlown, 0);
}

} // namespace
